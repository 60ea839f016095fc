// The host's colour services on Linux: the host executable exports its sds_*
// functions, so they are found among the program's global symbols.
#include <dlfcn.h>

#include "platform/ui/color_swatch.h"

namespace ui {

HostColourServices LookupHostColourServices() {
    HostColourServices services;
    void *program = dlopen(nullptr, RTLD_LAZY);
    if (!program) return services;
    services.getvar = reinterpret_cast<decltype(services.getvar)>(dlsym(program, "sds_getvar"));
    services.getrgbvalue = reinterpret_cast<decltype(services.getrgbvalue)>(dlsym(program, "sds_getrgbvalue"));
    dlclose(program);
    return services;
}

}  // namespace ui
