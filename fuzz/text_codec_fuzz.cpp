// The text codec on any bytes: two code pages from the first two bytes, the
// rest as text of the first. Nothing may crash, and text made only of
// characters (no damaged bytes, no backslash that could read as an escape)
// must keep every character through the other code page and back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/text_codec.h"

using namespace torvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    static const int codepages[] = {950, 936, 949, 932, 1251, 1252, kUtf8Codepage, 850};
    int a = codepages[data[0] % 8], b = codepages[data[1] % 8];
    std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
    std::string there = RecodeText(text, a, b);
    RecodeText(there, b, a);
    TypedTextToCodepage(text, a);
    EscapeLengthAt(text, size % (text.size() + 1));

    std::u32string chars = TextToUnicode(text, a);
    for (char32_t c : chars)
        if ((c >= 0xD800 && c <= 0xDFFF) || c == '\\') return 0;
    std::string clean = UnicodeToText(chars, a);
    if (TextToUnicode(RecodeText(RecodeText(clean, a, b), b, a), a) != chars) __builtin_trap();
    return 0;
}
