// A save stopped by SIGTERM or SIGINT leaves no `<target>.saving~` behind,
// and a start clears one that a harder stop (kill -9, a power cut) left.
#pragma once

#include <string>

namespace torvel {

// From now on SIGTERM and SIGINT remove the aside file of a save under way
// and then end the process as they would have.
void RemoveSaveAsideOnSignals();

// Removes `<target>.saving~` if a stopped save left it.
void ClearStraySaveAside(const std::string &target);

}  // namespace torvel
