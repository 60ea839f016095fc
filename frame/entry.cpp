// entry.cpp - the library's one export. The host calls SDS_EntryPoint once
// after loading the library; it never returns while the plug-in serves the
// host.
#include "frame/command_table.h"
#include "frame/sds.h"
#include "platform/ui/module_state.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// The instance handle of this library: its module handle on Windows, its
// load address elsewhere. Any address inside the library identifies it.
sds_hinstance OwnInstance() {
    static const char anchor = 0;
#ifdef _WIN32
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       &anchor, &module);
    return reinterpret_cast<sds_hinstance>(module);
#else
    Dl_info info{};
    if (dladdr(&anchor, &info) != 0 && info.dli_fbase) return info.dli_fbase;
    return const_cast<char *>(&anchor);
#endif
}

}  // namespace

extern "C" SDS_PLUGIN_EXPORT void SDS_CALL SDS_EntryPoint(void) {
    // The plug-in's own module state stays current while commands run, that
    // is for as long as the loop runs.
    ui::ModuleState &own = ui::PluginModuleState();
    own.instance = OwnInstance();
    own.resources = own.instance;
    ui::ModuleStateScope scope(own);

    sds_hwnd unused = nullptr;
    SDS_GetGlobals(AppName, &unused, &HostReportedInstance);

    PluginResourceModule = own.instance;
    DialogResourceModule = PluginResourceModule;

    RequestLoop(1, InitArgs);
}
