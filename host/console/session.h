// OPEN, CLOSE, QUIT and EXIT: which drawing the session works on, and its
// end. A person at a terminal is asked to save a changed drawing before it
// is left; scripts are not (their --out keeps the work).
#pragma once

#include <string>

#include "commands/engine.h"
#include "console/console.h"

namespace torvel {

struct Session {
    Console *console = nullptr;
    int codepage = 950;        // the host's; typed lines of a drawing without its own
    std::string savePath;      // --save-path: where SAVE writes, whichever drawing is open
    bool askToSave = false;    // someone answers at a terminal, and no --out keeps the work
    bool ended = false;        // QUIT or EXIT went through
    // Input ended (Ctrl-D) while the save question waited: the drafter
    // insists on leaving, as a second Ctrl-D does in a shell.
    bool inputEndedAtQuestion = false;
};

void RegisterSessionCommands(Session *session);

// Asks to save the drawing when it has unsaved changes and the session
// asks; true when the drawing may be left (unchanged, saved, or the
// drafter dropped the changes), false on Cancel or a save that failed.
bool MayLeaveDrawing(CommandRun &run, Session &session);

}  // namespace torvel
