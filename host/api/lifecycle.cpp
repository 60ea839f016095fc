// The plug-in's life cycle: loading, the request exchange through sds_link,
// registered functions, and the host's colour table.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "api/coroutine.h"
#include "api/host.h"
#include "api/host_internal.h"
#include "api/plugin.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace torvel;

namespace torvel {

namespace {
struct PluginRuntime {
    void *module = nullptr;
    std::unique_ptr<Coroutine> coroutine;
    int nextRequest = 0;
    bool waiting = false;     // the plug-in sits in sds_link
};
PluginRuntime &Runtime() {
    static PluginRuntime rt;
    return rt;
}
}  // namespace

bool LoadPlugin(const std::string &path, std::string *error) {
    PluginRuntime &rt = Runtime();
    Host &h = Host::Get();
#if defined(_WIN32)
    HMODULE m = LoadLibraryA(path.c_str());
    if (!m) {
        *error = "cannot load the plug-in " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    FARPROC entry = GetProcAddress(m, "SDS_EntryPoint");
    rt.module = m;
#else
    void *m = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m) {
        const char *e = dlerror();
        *error = "cannot load the plug-in " + path + ": " + (e ? e : "unknown error");
        return false;
    }
    void *entry = dlsym(m, "SDS_EntryPoint");
    rt.module = m;
#endif
    if (!entry) {
        *error = "the plug-in " + path + " has no SDS_EntryPoint";
        return false;
    }
    h.pluginInstance = rt.module;
    SDS_EntryPointFunc fn = reinterpret_cast<SDS_EntryPointFunc>(reinterpret_cast<void (*)()>(entry));
    rt.coroutine = std::make_unique<Coroutine>([fn]() { fn(); }, 8u << 20);
    // to its first sds_link, then the load request
    rt.coroutine->Resume();
    if (!rt.waiting) {
        *error = "the plug-in ended before it asked for a request";
        return false;
    }
    return SendRequest(SDS_RQXLOAD, -1);
}

bool PluginLoaded() {
    PluginRuntime &rt = Runtime();
    return rt.coroutine && rt.waiting && !Host::Get().pluginDead;
}

bool SendRequest(int request, int funcode) {
    PluginRuntime &rt = Runtime();
    Host &h = Host::Get();
    if (!rt.coroutine || !rt.waiting || h.pluginDead) return false;
    rt.nextRequest = request;
    h.currentFunction = funcode;
    rt.waiting = false;
    rt.coroutine->Resume();
    return true;
}

// A registered function: one undo group, CMDACTIVE on while it runs.
bool CallPluginFunction(const std::string &typed) {
    Host &h = Host::Get();
    std::string key = UpperAscii("C:" + typed);
    auto it = h.functions.find(key);
    if (it == h.functions.end()) return false;
    h.undo.BeginGroup();
    ++h.commandDepth;
    long selectedBefore = h.pickFirstChanges;
    ForgetRemake();
    SendRequest(SDS_RQSUBR, it->second);
    ForgetRemake();
    --h.commandDepth;
    h.undo.EndGroup();
    h.currentFunction = -1;
    // the objects selected before the command were its to use; they stay
    // selected only when the command itself chose what is selected now
    if (h.pickFirstChanges == selectedBefore) {
        h.pickFirst.clear();
        h.gripped.clear();
    }
    return true;
}

}  // namespace torvel

extern "C" {

int SDS_CALL sds_init(int argc, char *argv[]) {
    (void)argc;
    (void)argv;
    return RTNORM;
}

int SDS_CALL sds_link(int cbc) {
    (void)cbc;
    PluginRuntime &rt = Runtime();
    rt.waiting = true;
    Coroutine::Suspend();
    Host &h = Host::Get();
    if (h.linkError) {
        // a broken link, as a test arranges it
        int code = h.linkError;
        h.linkError = 0;
        return code;
    }
    return rt.nextRequest;
}

int SDS_CALL sds_defun(const char *name, short funcode) {
    Host &h = Host::Get();
    ++h.defunCalls;
    if (h.refuseDefunAt && h.defunCalls == h.refuseDefunAt) return 0;
    if (!name || !*name || std::strlen(name) > 64) return 0;
    std::string key = UpperAscii(name);
    if (!h.functions.count(key)) h.functionNames.push_back(name);
    h.functions[key] = funcode;
    return RTNORM;
}

int SDS_CALL sds_getfuncode(void) { return Host::Get().currentFunction; }

void SDS_CALL sds_exit(int status) {
    Host &h = Host::Get();
    h.pluginDead = true;
    h.Print("\nThe plug-in ended (status " + std::to_string(status) + ").");
    // the plug-in's stack is never resumed again; called outside the
    // plug-in's own stack there is nothing to leave
    if (!Coroutine::Current()) return;
    for (;;) Coroutine::Suspend();
}

void SDS_CALL SDS_GetGlobals(char *appname, sds_hwnd *hwnd, sds_hinstance *instance) {
    Host &h = Host::Get();
    if (appname) {
        std::strncpy(appname, h.appName.c_str(), 511);
        appname[511] = 0;
    }
    if (hwnd) *hwnd = sds_torvelmain();
    if (instance) *instance = h.pluginInstance;
}

sds_hwnd SDS_CALL sds_torvelmain(void) {
    // the console host's main window stands for itself
    static int mainWindow;
    return &mainWindow;
}

void SDS_CALL sds_fail(const char *message) {
    Host::Get().Print(std::string("\nError: ") + (message ? message : ""));
}

// The host's colour table: the 255 indexed colours as RGB with red in the
// low byte; 256 (by layer) and 0 (by block) give white.
long SDS_CALL sds_getrgbvalue(int colour) {
    static const unsigned char fixed[10][3] = {{255, 255, 255}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0},
                                               {0, 255, 255},   {0, 0, 255}, {255, 0, 255}, {255, 255, 255},
                                               {128, 128, 128}, {192, 192, 192}};
    int r, g, b;
    if (colour <= 0 || colour >= 256) {
        r = g = b = 255;
    } else if (colour < 10) {
        r = fixed[colour][0];
        g = fixed[colour][1];
        b = fixed[colour][2];
    } else if (colour >= 250) {
        int level = 51 + (colour - 250) * 41;
        r = g = b = level > 255 ? 255 : level;
    } else {
        // hue in steps of 15 degrees, five shades, full and half saturation
        int hueIndex = (colour - 10) / 10;
        int shade = (colour % 10) / 2;
        bool half = colour % 2 == 1;
        double hue = hueIndex * 15.0;
        static const double value[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
        double v = value[shade];
        double s = half ? 0.5 : 1.0;
        double c = v * s, hp = hue / 60.0, x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
        double rr = 0, gg = 0, bb = 0;
        if (hp < 1) { rr = c; gg = x; }
        else if (hp < 2) { rr = x; gg = c; }
        else if (hp < 3) { gg = c; bb = x; }
        else if (hp < 4) { gg = x; bb = c; }
        else if (hp < 5) { rr = x; bb = c; }
        else { rr = c; bb = x; }
        double m = v - c;
        r = int(std::lround((rr + m) * 255));
        g = int(std::lround((gg + m) * 255));
        b = int(std::lround((bb + m) * 255));
    }
    return long(r) | (long(g) << 8) | (long(b) << 16);
}

}  // extern "C"
