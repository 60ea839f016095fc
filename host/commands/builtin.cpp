/*
 * Collects registration functions from static CommandRegistrar objects and runs each once, in the
 * order collected, on the first RegisterBuiltinCommands call.
 */
#include <vector>

#include "commands/engine.h"

namespace torvel {

static std::vector<void (*)()> &Families() {
    static std::vector<void (*)()> families;
    return families;
}

CommandRegistrar::CommandRegistrar(void (*registerFamily)()) { Families().push_back(registerFamily); }

void RegisterBuiltinCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    for (auto fn : Families()) fn();
}

}  // namespace torvel
