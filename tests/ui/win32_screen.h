// win32_screen.h - what the tests of the real dialogs under Windows (Wine on
// Xvfb here) share: reading a control's text, waiting for a dialog to appear
// and taking the screen's pixels under a window.
#pragma once
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/png.h"

namespace win32_test {

inline std::wstring ItemText(HWND dialog, int id) {
    wchar_t buffer[1024] = {};
    GetDlgItemTextW(dialog, id, buffer, 1024);
    return buffer;
}

// The dialog with this title, waited for up to a minute; null when none came.
inline HWND WaitForWindow(const wchar_t *title) {
    HWND found = nullptr;
    for (int i = 0; i < 600 && !found; ++i) {
        found = FindWindowW(L"#32770", title);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return found;
}

// The screen's pixels under a window, as colours with red in the low byte.
inline bool Screenshot(HWND window, int *width, int *height, std::vector<ui::Colour> *pixels) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    if (*width <= 0 || *height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = dib && bits;
    if (ok) {
        HGDIOBJ old = SelectObject(memory, dib);
        ok = BitBlt(memory, 0, 0, *width, *height, screen, r.left, r.top, SRCCOPY) != FALSE;
        GdiFlush();
        const uint8_t *p = static_cast<const uint8_t *>(bits);
        pixels->clear();
        for (int i = 0; i < *width * *height; ++i) pixels->push_back(ui::Rgb(p[4 * i + 2], p[4 * i + 1], p[4 * i]));
        SelectObject(memory, old);
    }
    if (dib) DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

// Saves a screenshot of the window as `png` and checks that it shows more
// than one colour; `what` names it in the printed line.
inline void SaveScreenshot(HWND window, const std::string &png, const char *what) {
    int width = 0, height = 0;
    std::vector<ui::Colour> pixels;
    ASSERT_TRUE(Screenshot(window, &width, &height, &pixels));
    EXPECT_TRUE(ui::WritePngFile(png, width, height, pixels));
    std::printf("screenshot of %s: %s (%d x %d)\n", what, png.c_str(), width, height);
    int distinct = 0;
    for (std::size_t i = 1; i < pixels.size() && distinct < 3; ++i) distinct += pixels[i] != pixels[i - 1];
    EXPECT_GE(distinct, 3) << "a screenshot of one colour";
}

}  // namespace win32_test
#endif
