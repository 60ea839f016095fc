// text_win32.h - the plug-in's texts (bytes in a code page) and the
// window system's (UTF-16), and a few shared helpers of the Windows backend.
#pragma once

#include <windows.h>

#include <string>

namespace ui {
namespace win32 {

std::wstring Widen(const std::string &text, unsigned codePage);
std::string Narrow(const std::wstring &text, unsigned codePage);
// The code page of the plug-in's texts.
constexpr unsigned kTextCodePage = 950;

// The handle as a window, or null when it is none (the console host's main
// window stands for itself and is no window).
inline HWND AsWindow(void *handle) {
    HWND hwnd = static_cast<HWND>(handle);
    return hwnd && IsWindow(hwnd) ? hwnd : nullptr;
}

// The module whose resources are read: null means the executable.
inline HINSTANCE AsModule(void *module) {
    return module ? static_cast<HINSTANCE>(module) : GetModuleHandleW(nullptr);
}

}  // namespace win32
}  // namespace ui
