#include "dxf/save_in_progress.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace torvel {

namespace {

// A fixed buffer: a signal handler can read it without the heap. Longer
// paths are not tracked (the save itself still works).
char g_aside[4096];
volatile std::sig_atomic_t g_active = 0;

}  // namespace

std::string SaveAsidePath(const std::string &target) { return target + ".saving~"; }

void BeginSaveAside(const std::string &aside) {
    g_active = 0;
    if (aside.size() >= sizeof g_aside) return;
    std::memcpy(g_aside, aside.c_str(), aside.size() + 1);
    g_active = 1;
}

void EndSaveAside() { g_active = 0; }

void RemoveSaveAsideNow() {
    if (!g_active) return;
    g_active = 0;
#if defined(_WIN32)
    std::remove(g_aside);
#else
    ::unlink(g_aside);
#endif
}

}  // namespace torvel
