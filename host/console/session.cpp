/*
 * Registers OPEN, CLOSE and QUIT/EXIT against one Session. Each is refused while a plug-in feeds a
 * command, and each passes through MayLeaveDrawing before the drawing is replaced or the session
 * ends. OPEN first resolves the typed name to a readable file, then asks about unsaved changes,
 * then loads with progress, and only on success swaps the new drawing into the host. CLOSE swaps
 * in an empty drawing instead. StartOn sets the host's drawing, its save path and the codepage
 * that typed lines are read in.
 */
#include "console/session.h"

#include "api/host.h"
#include "commands/basic_commands.h"
#include "commands/command_support.h"
#include "console/banner.h"
#include "console/progress.h"
#include "database/drawing_text.h"
#include "database/file_names.h"
#include "database/text_codec.h"

namespace torvel {

namespace {

// The drawing under the plug-in's feet stays: its names and sets point into it.
bool RefusedFromPlugin(CommandRun &run) {
    if (!HostCommands::Get().feedingFromPlugin) return false;
    run.Print("\n" + run.name + " cannot be used inside another command.");
    run.failed = true;
    return true;
}

std::string DrawingName() {
    Group name;
    Host::Get().GetVar("DWGNAME", &name);
    return name.TextString();
}

void StartOn(Session &s, std::unique_ptr<Database> db, const std::string &path) {
    Host &h = Host::Get();
    h.SetDrawing(std::move(db));
    // A --save-path given at start overrides the opened file's path for later saves.
    h.drawingPath = s.savePath.empty() ? path : s.savePath;
    int fileCp = FileCodepageOf(h.Db());
    // A drawing stored as UTF-8 leaves typed lines in the session's codepage; any other file
    // codepage is used for them.
    s.console->SetLineCodepage(fileCp == kUtf8Codepage ? s.codepage : fileCp);
}

// The name first (it is the rest of the line "open NAME" was typed on),
// then the question, so that the answer is never taken from the name.
void Open(CommandRun &run, Session &s) {
    if (RefusedFromPlugin(run)) return;
    std::string text;
    if (!run.TextLine("\nEnter name of drawing to open: ", &text)) return;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return;
    std::string path;
    // Each name from FileNamesToTry is tried as typed and, when its last part has no dot, with
    // .dxf added; the first readable candidate wins. For "plans/a" that is plans/a, then
    // plans/a.dxf; for "v1.2/a" the dot lies before the slash, so .dxf is tried too.
    for (const std::string &name : FileNamesToTry(text)) {
        size_t slash = name.find_last_of("/\\");
        size_t dot = name.find_last_of('.');
        bool noEnding = dot == std::string::npos || (slash != std::string::npos && dot < slash);
        for (const std::string &candidate : {name, noEnding ? name + ".dxf" : name})
            if (path.empty() && FileReadable(candidate)) path = candidate;
    }
    if (path.empty()) {
        run.Print("\nCannot open " + text + ": no such drawing file.");
        run.failed = true;
        return;
    }
    // The save question comes only once the file is known to exist, so a mistyped name never
    // prompts to save.
    if (!MayLeaveDrawing(run, s)) return;
    std::string error;
    std::vector<std::string> warnings;
    std::unique_ptr<Database> db = LoadDrawingWithProgress(path, &error, &warnings);
    if (!db) {
        // the drawing worked on stays open
        run.Print("\nCannot open " + text + ": " + RecodeText(error, kUtf8Codepage, DatabaseCodepage()) + ".");
        run.failed = true;
        return;
    }
    // Messages come from the loader in UTF-8 and are printed in the drawing's codepage.
    for (const std::string &w : warnings) run.Print("\n" + RecodeText(w, kUtf8Codepage, DatabaseCodepage()));
    StartOn(s, std::move(db), path);
    run.Print("\n" + DrawingSummary(Host::Get().Db(), FileNameToText(path)));
}

// A command-line session has one drawing: closing it leaves a new empty
// one, as starting without a drawing file would have a name to save to.
void Close(CommandRun &run, Session &s) {
    if (RefusedFromPlugin(run) || !MayLeaveDrawing(run, s)) return;
    // Taken before StartOn, which replaces the drawing the name is read from.
    std::string closed = DrawingName();
    StartOn(s, Database::CreateEmpty(), "");
    run.Print("\n" + closed + " closed; working on a new drawing, " + DrawingName() + ".");
}

void Quit(CommandRun &run, Session &s) {
    if (RefusedFromPlugin(run) || !MayLeaveDrawing(run, s)) return;
    s.ended = true;
}

}  // namespace

static bool AskToSave(CommandRun &run) {
    for (;;) {
        std::string answer;
        // A failed read of the answer counts as Cancel.
        if (!run.Text("\nSave changes to " + DrawingName() + "? [Yes/No/Cancel] <Yes>: ", &answer)) return false;
        // Result 0, which an empty answer also gives, saves first; 1 leaves without saving; 2
        // cancels; any other result asks again.
        int choice = answer.empty() ? 0 : cmd::MatchOption(answer, {{"YES", 1}, {"NO", 1}, {"CANCEL", 1}});
        if (choice == 0) return SaveCurrentDrawing(run);
        if (choice == 1) return true;
        if (choice == 2) return false;
        run.Print("\nAnswer Yes, No or Cancel.");
    }
}

bool MayLeaveDrawing(CommandRun &run, Session &session) {
    // Without a terminal drafter, or with no unsaved changes, the drawing may always be left.
    if (!session.askToSave || !Host::Get().Modified()) return true;
    if (AskToSave(run)) return true;
    // A refusal caused by input ending is recorded in inputEndedAtQuestion.
    if (session.console->Ended()) session.inputEndedAtQuestion = true;
    return false;
}

void RegisterSessionCommands(Session *session) {
    HostCommands &c = HostCommands::Get();
    // The lambdas keep the raw Session pointer, so the session must outlive these registrations.
    c.Register({"OPEN"}, [session](CommandRun &run) { Open(run, *session); }, false);
    c.Register({"CLOSE"}, [session](CommandRun &run) { Close(run, *session); }, false);
    c.Register({"QUIT", "EXIT"}, [session](CommandRun &run) { Quit(run, *session); }, false);
}

}  // namespace torvel
