/*
 * Converts between byte strings in a given code page and UTF-16 in two passes. The first call
 * measures the result, and the second fills a buffer of exactly that size. Empty input, or a
 * failed measurement, yields an empty string.
 */
#include "platform/ui/win32/text_win32.h"

namespace ui {
namespace win32 {

std::wstring Widen(const std::string &text, unsigned codePage) {
    if (text.empty()) return std::wstring();
    // The explicit length means embedded zeros are converted too, and no terminator is added to
    // the result.
    int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &wide[0], n);
    return wide;
}

std::string Narrow(const std::wstring &text, unsigned codePage) {
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string narrow(std::size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), &narrow[0], n, nullptr, nullptr);
    return narrow;
}

}  // namespace win32
}  // namespace ui
