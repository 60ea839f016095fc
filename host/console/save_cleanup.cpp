/*
 * Removes the aside file of a save that was stopped, either from a SIGTERM or SIGINT handler while
 * the save runs or by path at the next start.
 */
#include "console/save_cleanup.h"

#include <csignal>
#include <filesystem>

#include "database/file_names.h"
#include "dxf/save_in_progress.h"

namespace torvel {

namespace {

void OnStopSignal(int sig) {
    RemoveSaveAsideNow();
    // Restoring the default action before raising lets the signal end the process as it would
    // have.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void RemoveSaveAsideOnSignals() {
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
}

void ClearStraySaveAside(const std::string &target) {
    if (target.empty()) return;
    std::error_code ec;
    std::filesystem::path aside = FsPath(SaveAsidePath(target));
    if (std::filesystem::is_regular_file(aside, ec)) std::filesystem::remove(aside, ec);
}

}  // namespace torvel
