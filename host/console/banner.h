// The lines the console shows when it starts: the versions, what the drawing
// holds and how to get help.
#pragma once

#include <string>

#include "database/database.h"

namespace torvel {

// "Drawing: NAME" and a line on what it holds. `drawingPath` (text of the
// host's code page) empty: the built-in sample.
std::string DrawingSummary(const Database &db, const std::string &drawingPath);

// `drawingPath` empty: the built-in sample. `plugin` empty: none loaded.
std::string StartBanner(const Database &db, const std::string &drawingPath, const std::string &plugin,
                        int pluginCommands);

}  // namespace torvel
