// The lines the console shows when it starts: the versions, what the drawing
// holds and how to get help.
#pragma once

#include <string>

#include "database/database.h"

namespace torvel {

// `drawingPath` empty: the built-in sample. `plugin` empty: none loaded.
std::string StartBanner(const Database &db, const std::string &drawingPath, const std::string &plugin,
                        int pluginCommands);

}  // namespace torvel
