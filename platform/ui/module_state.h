// module_state.h - which module the user-interface layer loads its resources
// (dialog templates, strings, bitmaps) from.
//
// A module state belongs to one loaded module: it knows the module's own
// instance handle and the module that resources are currently taken from.
// Exactly one state is current at a time. The plug-in makes its own state
// current while it serves the host, and swaps the resource module for the
// duration of a dialog. Handles are opaque: an HMODULE on Windows, an address
// inside the library elsewhere.
#pragma once

namespace ui {

using ModuleHandle = void *;

struct ModuleState {
    ModuleHandle instance = nullptr;   // the module this state belongs to
    ModuleHandle resources = nullptr;  // where resources are loaded from now
};

// The state that belongs to this library.
ModuleState &PluginModuleState();

// The state in force. Before the plug-in makes its own current, the process
// has a state of its own (the host's); the result is never null.
ModuleState &CurrentModuleState();

// Makes `state` current and returns the state that was current before.
ModuleState &SetCurrentModuleState(ModuleState &state);

// Shorthands for the resource module of the current state.
ModuleHandle CurrentResourceModule();
void SetCurrentResourceModule(ModuleHandle module);

// Makes a state current for the lifetime of the scope, then puts the
// previous one back.
class ModuleStateScope {
public:
    explicit ModuleStateScope(ModuleState &state) : previous_(SetCurrentModuleState(state)) {}
    ~ModuleStateScope() { SetCurrentModuleState(previous_); }
    ModuleStateScope(const ModuleStateScope &) = delete;
    ModuleStateScope &operator=(const ModuleStateScope &) = delete;

private:
    ModuleState &previous_;
};

}  // namespace ui
