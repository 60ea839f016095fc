// Host commands. Each runs as a resumable state machine on its own stack: it
// asks for answers one at a time and takes them from the items sds_command
// gave, from the user after a "\\" pause, or, once the items run out and the
// plug-in's function has returned, from the console.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/coroutine.h"
#include "database/database.h"

namespace torvel {

struct Answer {
    enum Kind { Text, Point, Objects, Pause } kind = Text;
    std::string text;
    double point[3] = {0, 0, 0};
    std::vector<ObjectId> ids;   // Objects: a set's members or one entity
};

class CommandRun;
using HostCommandFn = std::function<void(CommandRun &)>;

class CommandRun {
public:
    // The next answer to `prompt`; false on cancel or when input has ended.
    bool Next(const std::string &prompt, Answer *answer);
    // Text answer ("" is Enter). Points and objects are turned into text.
    // A typed answer ends at a space; TextLine takes the rest of the typed
    // line whole (file names, text contents, attribute values).
    bool Text(const std::string &prompt, std::string *text);
    bool TextLine(const std::string &prompt, std::string *text);
    // A point: "x,y[,z]" text or a point item. Enter gives RTNONE.
    int Point(const std::string &prompt, double out[3]);
    // The "Select objects:" loop: sets, entities, picks, W/C/F/WP/CP/ALL/P/L;
    // Enter ends it. False on cancel.
    bool Objects(std::vector<ObjectId> *ids, const std::string &prompt = "\nSelect objects: ");
    // Command-line output of the command: prompts are shown when CMDECHO is
    // on or the answer comes from the user; messages always.
    void Print(const std::string &text);
    void Prompt(const std::string &text);
    // A report of what the command did ("3 blocks deleted."): shown as its
    // prompts are, so that a program that turned CMDECHO off sees none.
    void Inform(const std::string &text) { Prompt(text); }
    bool Echoing() const;

    std::string name;
    bool cancelled = false;
    bool failed = false;
    // Typed at the console: its first "Select objects:" takes the objects
    // the user selected before the command (the pick-first set).
    bool mayUsePickFirst = false;

private:
    friend class HostCommands;
    std::unique_ptr<Coroutine> coroutine;
    bool wholeLine_ = false;   // the answer being read takes the rest of the line
};

class HostCommands {
public:
    static HostCommands &Get();
    void Register(const std::vector<std::string> &names, HostCommandFn fn, bool undoStep = true);
    // "_.pline", "_copy", "-LAYER": the "_" and "." prefixes fall away.
    static std::string Canonical(const std::string &typed);
    bool Exists(const std::string &typed) const;
    // Every registered name (aliases included), upper case, in registration order.
    std::vector<std::string> Names() const;

    bool Active() const { return run_ != nullptr; }
    // The canonical name of the active command, "" when none runs.
    std::string ActiveName() const { return run_ ? run_->name : std::string(); }
    // Items of sds_command (the first starts a command when none is active).
    // RTNORM, RTCAN (cancelled) or RTERROR (unknown command, or a command
    // that ended before taking every item: the rest is dropped).
    int Feed(std::vector<Answer> items);
    // A command typed at the console, run with answers from the console.
    int RunFromConsole(const std::string &name);
    // Resumes the active command with the console as its input.
    void ContinueFromConsole();
    void CancelActive();

    // for CommandRun
    bool TakeQueued(Answer *a);
    bool feedingFromPlugin = false;

private:
    struct Entry {
        HostCommandFn fn;
        bool undoStep;
    };
    int Start(const std::string &name);
    void Resume();
    std::vector<std::pair<std::string, Entry>> commands_;
    std::unique_ptr<CommandRun> run_;
    std::deque<Answer> queue_;
    bool runUndoStep_ = false;
    bool lastCancelled_ = false;
};

// Registration of every built-in command (called once by the host). Each
// command family registers itself with a file-scope CommandRegistrar:
//   static CommandRegistrar registrar(RegisterLayerCommands);
void RegisterBuiltinCommands();

struct CommandRegistrar {
    explicit CommandRegistrar(void (*registerFamily)());
};

}  // namespace torvel
