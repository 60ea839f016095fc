/*
 * Keeps the state in force as a pointer, falling back to a function-local process state while it
 * is null; the resource shorthands read and write whichever state that is.
 */
#include "platform/ui/module_state.h"

namespace ui {

namespace {

ModuleState &ProcessModuleState() {
    static ModuleState state;
    return state;
}

// Null until the first SetCurrentModuleState call, and never set back to null afterwards.
ModuleState *current = nullptr;

}  // namespace

ModuleState &PluginModuleState() {
    static ModuleState state;
    return state;
}

ModuleState &CurrentModuleState() { return current ? *current : ProcessModuleState(); }

ModuleState &SetCurrentModuleState(ModuleState &state) {
    ModuleState &previous = CurrentModuleState();
    current = &state;
    return previous;
}

ModuleHandle CurrentResourceModule() { return CurrentModuleState().resources; }

void SetCurrentResourceModule(ModuleHandle module) { CurrentModuleState().resources = module; }

}  // namespace ui
