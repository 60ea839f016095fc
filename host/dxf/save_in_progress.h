// The file a save is writing aside before it replaces the target, known to
// the whole process so that a signal that ends the process (SIGTERM, SIGINT)
// can remove it instead of leaving a half-written `<target>.saving~` behind.
#pragma once

#include <string>

namespace torvel {

// The aside file of a target: `<target>.saving~`.
std::string SaveAsidePath(const std::string &target);

// Marks `aside` as being written (one save at a time) and no longer.
void BeginSaveAside(const std::string &aside);
void EndSaveAside();

// Removes the aside file being written, if any. Async-signal-safe: for
// signal handlers.
void RemoveSaveAsideNow();

}  // namespace torvel
