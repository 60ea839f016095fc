#include "commands/engine.h"

namespace torvel {

void RegisterBasicCommands();

void RegisterBuiltinCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterBasicCommands();
}

}  // namespace torvel
