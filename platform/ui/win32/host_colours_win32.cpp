// The host's colour services under Windows: exports of the host executable,
// the module the process was started from.
#include <windows.h>

#include "platform/ui/color_swatch.h"

namespace ui {

HostColourServices LookupHostColourServices() {
    HostColourServices services;
    HMODULE host = GetModuleHandleW(nullptr);
    if (!host) return services;
    services.getvar = reinterpret_cast<decltype(services.getvar)>(
        reinterpret_cast<void (*)()>(GetProcAddress(host, "sds_getvar")));
    services.getrgbvalue = reinterpret_cast<decltype(services.getrgbvalue)>(
        reinterpret_cast<void (*)()>(GetProcAddress(host, "sds_getrgbvalue")));
    return services;
}

}  // namespace ui
