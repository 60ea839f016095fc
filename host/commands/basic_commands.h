// Saving the drawing, for the commands that save before they go on.
#pragma once

#include "commands/engine.h"

namespace torvel {

// SAVE: to the drawing's file, or, when it has none yet, to the name asked
// as SAVEAS asks it. The file replaced is kept as NAME.bak. False when
// nothing was saved (cancelled, no name, or the write failed).
bool SaveCurrentDrawing(CommandRun &run);

}  // namespace torvel
