/*
 * Keeps a registry of host commands under upper-case names and runs at most one of them at a time
 * as a coroutine that pulls its answers from a shared queue. Feed (items from a plug-in) and
 * RunFromConsole start a run through Start, which opens an undo step and raises the host's
 * commandDepth. Resume steps the coroutine; when it has finished, Resume closes the step, lowers
 * the depth and drops the run. CommandRun::Next takes queued items first. When the queue is empty
 * it suspends in plug-in mode and reads the console otherwise. The feedingFromPlugin flag is set
 * around every Resume, so echoing and retry rules follow where the input comes from.
 */
#include "commands/engine.h"

#include <cstdio>

#include "api/host.h"
#include "api/host_internal.h"
#include "api/select_objects.h"
#include "geometry/geometry.h"

namespace torvel {

// One instance for the whole process; CommandRun reaches the queue and the feeding flag through
// it.
HostCommands &HostCommands::Get() {
    static HostCommands commands;
    return commands;
}

void HostCommands::Register(const std::vector<std::string> &names, HostCommandFn fn, bool undoStep) {
    // Each alias becomes its own entry sharing the same function, and duplicates are not rejected.
    for (const std::string &n : names) commands_.push_back({UpperAscii(n), {fn, undoStep}});
}

std::string HostCommands::Canonical(const std::string &typed) {
    std::string s = UpperAscii(typed);
    while (!s.empty() && (s[0] == '_' || s[0] == '.')) s.erase(0, 1);
    return s;
}

bool HostCommands::Exists(const std::string &typed) const {
    std::string c = Canonical(typed);
    for (auto &e : commands_)
        if (e.first == c) return true;
    return false;
}

std::vector<std::string> HostCommands::Names() const {
    std::vector<std::string> names;
    for (auto &e : commands_) names.push_back(e.first);
    return names;
}

bool HostCommands::TakeQueued(Answer *a) {
    // On an empty queue *a is left untouched.
    if (queue_.empty()) return false;
    *a = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

int HostCommands::Start(const std::string &typed) {
    std::string c = Canonical(typed);
    const Entry *entry = nullptr;
    for (auto &e : commands_)
        if (e.first == c) entry = &e.second;
    Host &h = Host::Get();
    if (!entry) {
        h.Print("\nUnknown command \"" + typed + "\".  Press F1 for help.");
        return RTERROR;
    }
    // The run is created before the coroutine so the lambda can hold a plain pointer to it; that
    // pointer stays valid until Resume resets run_.
    run_ = std::make_unique<CommandRun>();
    run_->name = c;
    runUndoStep_ = entry->undoStep;
    HostCommandFn fn = entry->fn;
    CommandRun *run = run_.get();
    // The step opened here is closed in Resume once the coroutine reports it has finished, so it
    // spans every suspension of the command.
    if (runUndoStep_) h.undo.BeginStep(c);
    ++h.commandDepth;
    run_->coroutine = std::make_unique<Coroutine>([fn, run]() { fn(*run); });
    return RTNORM;
}

void HostCommands::Resume() {
    if (!run_) return;
    // Runs the command until it suspends in Next or returns.
    run_->coroutine->Resume();
    if (run_->coroutine->Finished()) {
        // Copied before run_ is reset because Feed reads it after Resume returns.
        lastCancelled_ = run_->cancelled;
        Host &h = Host::Get();
        if (runUndoStep_) h.undo.EndStep();
        --h.commandDepth;
        run_.reset();
    }
}

int HostCommands::Feed(std::vector<Answer> items) {
    if (items.empty()) return RTNORM;
    size_t i = 0;
    if (!run_) {
        // With no active command the first item must be Text naming one; a point or object item
        // here is an error.
        if (items[0].kind != Answer::Text) return RTERROR;
        if (Start(items[0].text) != RTNORM) return RTERROR;
        i = 1;
    }
    for (; i < items.size(); ++i) queue_.push_back(std::move(items[i]));
    // The previous mode is saved and put back, so a Feed made while another Resume is on the stack
    // leaves its caller's mode as it was.
    bool was = feedingFromPlugin;
    feedingFromPlugin = true;
    // Cleared so a cancel left from an earlier run is not reported for this one.
    lastCancelled_ = false;
    // the command runs until it finishes or wants more than was given
    Resume();
    feedingFromPlugin = was;
    // Still running means the command is waiting in Next for items that a later Feed or the
    // console will supply.
    if (run_) return RTNORM;
    // A command that ended before taking every item ended early (it refused
    // its objects, say): what is left was meant for its prompts, never for
    // the command line, so it is dropped and the program told. Enters left
    // over (an extra one to make sure a command ends) do nothing.
    bool leftOver = false;
    // Only empty Text items (Enters) count as harmless: left over {"", ""} gives RTNORM, but {"",
    // "5,5"} gives RTERROR.
    for (const Answer &a : queue_) leftOver = leftOver || a.kind != Answer::Text || !a.text.empty();
    queue_.clear();
    // A cancel is reported ahead of left-over items.
    if (lastCancelled_) return RTCAN;
    return leftOver ? RTERROR : RTNORM;
}

int HostCommands::RunFromConsole(const std::string &name) {
    if (Start(name) != RTNORM) return RTERROR;
    Group pickFirst;
    // Only console runs may use the pick-first set; Feed never sets this flag, so commands from
    // programs always prompt for objects.
    run_->mayUsePickFirst = Host::Get().GetVar("PICKFIRST", &pickFirst) && pickFirst.integer != 0;
    ContinueFromConsole();
    return RTNORM;
}

void HostCommands::ContinueFromConsole() {
    bool was = feedingFromPlugin;
    // In console mode Next reads from the console instead of suspending when the queue is empty.
    feedingFromPlugin = false;
    Resume();
    feedingFromPlugin = was;
}

void HostCommands::CancelActive() {
    if (!run_) return;
    // Pending answers are dropped, so the cancel item is the next thing the command takes.
    queue_.clear();
    Answer cancel;
    cancel.kind = Answer::Text;
    cancel.text = "^C";
    queue_.push_back(cancel);
    // a command that ignores the cancel is ended all the same
    for (int tries = 0; run_ && tries < 100; ++tries) {
        bool was = feedingFromPlugin;
        feedingFromPlugin = true;
        Resume();
        feedingFromPlugin = was;
        if (queue_.empty() && run_) queue_.push_back(cancel);
    }
    // Clears a cancel item that is still queued so it cannot reach the next command.
    queue_.clear();
}

// ---------------------------------------------------------------- a run

bool CommandRun::Echoing() const {
    Group echo;
    // CMDECHO is read on every call, so a program that changes it mid-command takes effect at the
    // next prompt.
    Host::Get().GetVar("CMDECHO", &echo);
    return echo.integer != 0;
}

void CommandRun::Print(const std::string &text) { Host::Get().Print(text); }

void CommandRun::Prompt(const std::string &text) {
    // Prompts are hidden only when a plug-in supplies the answers and CMDECHO is off.
    if (Echoing() || !HostCommands::Get().feedingFromPlugin) Host::Get().Print(text);
}

bool CommandRun::Next(const std::string &prompt, Answer *answer) {
    HostCommands &hc = HostCommands::Get();
    Host &h = Host::Get();
    for (;;) {
        if (hc.TakeQueued(answer)) {
            // A pause item hands this one prompt to the user. The line is read in the mode
            // wholeLine_ selects, and text that parses as a point becomes a Point answer while
            // keeping its text.
            if (answer->kind == Answer::Pause) {
                // the user answers this one
                std::string line;
                if (!(wholeLine_ ? ReadAnswer(prompt, &line) : ReadWord(prompt, &line)) || IsCancel(line)) {
                    cancelled = true;
                    return false;
                }
                answer->kind = Answer::Text;
                answer->text = line;
                double p[3];
                if (ParsePoint(line, p)) {
                    answer->kind = Answer::Point;
                    for (int i = 0; i < 3; ++i) answer->point[i] = p[i];
                }
                return true;
            }
            // Under echo a queued answer shows its prompt and, for Text, the answer itself; points
            // and objects show only the prompt.
            if (Echoing()) {
                h.Print(prompt);
                if (answer->kind == Answer::Text) h.Print(answer->text);
            }
            // A queued cancel text ends the command with cancelled set; CancelActive relies on
            // this path.
            if (answer->kind == Answer::Text && IsCancel(answer->text)) {
                cancelled = true;
                return false;
            }
            return true;
        }
        // After the suspend, control returns to the Resume in Feed or CancelActive, and the loop
        // looks at the queue again when the command is resumed.
        if (hc.feedingFromPlugin) {
            // wait for the next sds_command items (or for the console)
            Coroutine::Suspend();
            continue;
        }
        std::string line;
        if (!(wholeLine_ ? ReadAnswer(prompt, &line) : ReadWord(prompt, &line)) || IsCancel(line)) {
            cancelled = true;
            return false;
        }
        answer->kind = Answer::Text;
        answer->text = line;
        // A console answer is plain text with no object ids.
        answer->ids.clear();
        return true;
    }
}

bool CommandRun::TextLine(const std::string &prompt, std::string *text) {
    // The flag holds for this one Text call only and is reset even when it fails.
    wholeLine_ = true;
    bool ok = Text(prompt, text);
    wholeLine_ = false;
    return ok;
}

bool CommandRun::Text(const std::string &prompt, std::string *text) {
    Answer a;
    if (!Next(prompt, &a)) return false;
    // A point item becomes text with 17 significant digits, so its doubles round-trip; for
    // example, (1,2,0) gives "1,2,0".
    if (a.kind == Answer::Point) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%.17g,%.17g,%.17g", a.point[0], a.point[1], a.point[2]);
        *text = buf;
    } else {
        *text = a.text;
    }
    return true;
}

int CommandRun::Point(const std::string &prompt, double out[3]) {
    for (;;) {
        Answer a;
        if (!Next(prompt, &a)) return RTCAN;
        if (a.kind == Answer::Point) {
            for (int i = 0; i < 3; ++i) out[i] = a.point[i];
            // Every accepted point, whether it came as an item or as text, becomes the host's last
            // point.
            Host::Get().lastPoint = {out[0], out[1], out[2]};
            return RTNORM;
        }
        // Enter (empty text) gives RTNONE and leaves the last point unchanged.
        if (a.kind == Answer::Text && a.text.empty()) return RTNONE;
        if (a.kind == Answer::Text && ParsePoint(a.text, out)) {
            Host::Get().lastPoint = {out[0], out[1], out[2]};
            return RTNORM;
        }
        Print("\nInvalid point.");
        // From the console the loop asks again. In plug-in mode with CMDECHO on it also loops,
        // taking the next queued item or suspending.
        if (HostCommands::Get().feedingFromPlugin && !Echoing()) {
            // a script that sends a wrong answer would loop for ever
            failed = true;
            return RTERROR;
        }
    }
}

namespace {

// A host command's selection prompt: its items, pauses and console answers.
class CommandSelection : public SelectionDialogue {
public:
    explicit CommandSelection(CommandRun &run) : run_(run) {}
    // Maps Objects and Point answers to their selection kinds and everything else to Text. Pause
    // never arrives here because Next turns it into Text or Point.
    bool Next(const std::string &prompt, SelectionAnswer *answer) override {
        Answer a;
        if (!run_.Next(prompt, &a)) return false;
        answer->kind = a.kind == Answer::Objects ? SelectionAnswer::Objects
                       : a.kind == Answer::Point ? SelectionAnswer::Point
                                                 : SelectionAnswer::Text;
        answer->text = a.text;
        for (int i = 0; i < 3; ++i) answer->point[i] = a.point[i];
        answer->ids = std::move(a.ids);
        return true;
    }
    // Reports follow the prompt rule, so they are hidden under a plug-in with CMDECHO off;
    // complaints are always printed.
    void Report(const std::string &text) override { run_.Prompt(text); }
    void Complain(const std::string &text) override { run_.Print(text); }
    // a program's wrong answer ends the command rather than waiting
    bool MayAskAgain() override { return !HostCommands::Get().feedingFromPlugin; }

private:
    CommandRun &run_;
};

}  // namespace

bool CommandRun::Objects(std::vector<ObjectId> *ids, const std::string &prompt) {
    Host &h = Host::Get();
    Database &db = h.Db();
    // The pick-first set is used at most once per run; the flag is cleared even when no object
    // survives the filter.
    if (mayUsePickFirst) {
        // noun then verb: the objects selected before the command are its
        // selection, without a prompt, and are then no longer selected
        mayUsePickFirst = false;
        ObjectId space = CurrentSpace();
        const auto *selectable = SelectableFilter();
        SelectionSet set;
        // Only live entities owned directly by their block (not attributes or vertices), lying in
        // the current space and passing the selectable filter, are kept.
        for (ObjectId id : h.pickFirst) {
            const DbObject *o = db.Get(id);
            if (o && !o->erased && o->section == Section::Entity && o->owner == o->block && o->block == space &&
                (*selectable)(*o))
                set.Add(id);
        }
        // Pick-first and grips are cleared whether or not anything survived; an empty result falls
        // through to the normal prompt.
        h.pickFirst.clear();
        h.gripped.clear();
        if (set.Size()) {
            *ids = set.Members();
            RememberPrevious(*ids);
            return true;
        }
    }
    CommandSelection dialogue(*this);
    int r = SelectObjects(dialogue, prompt, false, ids);
    if (r != RTNORM) {
        // Only an error marks the run failed; a cancel or any other non-RTNORM result just returns
        // false.
        if (r == RTERROR) failed = true;
        return false;
    }
    RememberPrevious(*ids);
    return true;
}

}  // namespace torvel
