/*
 * Maps colour indexes to RGB, and searches, compares and trims byte strings while stepping over
 * double-byte characters. Each search walks from the start of the string, so a trail byte is never
 * read as a character of its own. HasExtension combines FindLastSeparator, FindLastChar,
 * TrimBlanks and EqualNoCase.
 */
#include "gallery/slide_util.h"

#include <cstring>

namespace {

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

int ToByte(double fraction) {
    // Rounds to the nearest step, with 0.5 going up, and clamps to 0..255: 0.33 gives 84 and 1.0
    // gives 255.
    int value = static_cast<int>(fraction * 255.0 + 0.5);
    if (value < 0)
        return 0;
    return value > 255 ? 255 : value;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void AciToRgb(int index, int *red, int *green, int *blue) {
    double r = 0.0, g = 0.0, b = 0.0;
    if (index < 0 || index > 255) {
        // not a drawing colour: black
    } else if (index < 10) {
        static const unsigned char kBasic[10][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        r = kBasic[index][0];
        g = kBasic[index][1];
        b = kBasic[index][2];
    } else if (index >= 250) {
        // Greys rise by 0.134 per index from 0.33: index 250 gives 84 on each channel and index
        // 255 reaches 1.0, so 255.
        r = g = b = (index - 250) * 0.134 + 0.33;
    } else {
        static const double kValue[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
        // Indexes 10..249 form 24 hues of ten shades each. The last digit chooses the value by
        // pairs and the saturation by parity. For 21: hue 1, digit 1, v 1.0, s 0.5 and p 0.25, so
        // case 0 with f 0.25 gives r 1, g 0.625 and b 0.5.
        int hue = ((index - 10) / 10) % 24;
        int digit = index % 10;
        double v = kValue[digit / 2];
        double s = (digit % 2) ? 0.5 : 1.0;
        double p = hue * 0.25;
        // p runs from 0 to 5.75 in quarter steps, so k is 0..5 and f is 0, 0.25, 0.5 or 0.75; k 5
        // takes the default case.
        int k = static_cast<int>(p);
        double f = p - k;
        switch (k) {
        case 0: r = 1; g = 1 - (1 - f) * s; b = 1 - s; break;
        case 1: r = 1 - f * s; g = 1; b = 1 - s; break;
        case 2: r = 1 - s; g = 1; b = 1 - (1 - f) * s; break;
        case 3: r = 1 - s; g = 1 - f * s; b = 1; break;
        case 4: r = 1 - (1 - f) * s; g = 1 - s; b = 1; break;
        default: r = 1; g = 1 - s; b = 1 - f * s; break;
        }
        r *= v;
        g *= v;
        b *= v;
    }
    *red = ToByte(r);
    *green = ToByte(g);
    *blue = ToByte(b);
}

unsigned long AciToColorRef(int index) {
    int r, g, b;
    AciToRgb(index, &r, &g, &b);
    return static_cast<unsigned long>(r) | (static_cast<unsigned long>(g) << 8) |
           (static_cast<unsigned long>(b) << 16);
}

size_t FindLastChar(const std::string &text, char ch) {
    size_t found = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte skips the byte after it; a lead byte in the last position is examined as an
        // ordinary character.
        if (IsLeadByte(c) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (text[i] == ch)
            found = i;
    }
    return found;
}

size_t FindFirstChar(const std::string &text, char ch, size_t from) {
    // Step from the start so that `from` never lands us on a trail byte.
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (i >= from && text[i] == ch)
            return i;
    }
    return std::string::npos;
}

size_t FindLastSeparator(const std::string &text) {
    size_t back = FindLastChar(text, '\\');
    size_t slash = FindLastChar(text, '/');
    if (back == std::string::npos)
        return slash;
    if (slash == std::string::npos)
        return back;
    return back > slash ? back : slash;
}

bool EqualNoCase(const char *a, size_t alen, const char *b, size_t blen) {
    if (alen != blen)
        return false;
    for (size_t i = 0; i < alen; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (IsLeadByte(ca) && i + 1 < alen) {
            // a double-byte character: both bytes must match exactly
            if (ca != cb || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (FoldAscii(ca) != FoldAscii(cb))
            return false;
    }
    return true;
}

std::string TrimBlanks(const std::string &text, const char *options) {
    bool leading = false, middle = false, trailing = false;
    // A null options string trims nothing, and unknown letters are ignored.
    for (const char *o = options ? options : ""; *o; ++o) {
        switch (*o) {
        case 'b': case 'B': leading = true; break;
        case 'm': case 'M': middle = true; break;
        case 'e': case 'E': trailing = true; break;
        default: break;
        }
    }
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    // end stops at begin, so an all-blank string counts wholly as leading blanks.
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    std::string out;
    out.reserve(text.size());
    if (!leading)
        out.append(text, 0, begin);
    for (size_t i = begin; i < end; ++i) {
        if (middle && IsBlank(text[i]))
            continue;
        out += text[i];
    }
    if (!trailing)
        out.append(text, end, std::string::npos);
    return out;
}

bool HasExtension(const char *path, const char *extension) {
    if (!path || !extension)
        return false;
    std::string p(path);
    size_t sep = FindLastSeparator(p);
    size_t dot = FindLastChar(p, '.');
    std::string have;
    // A dot before the last separator belongs to a folder name, so the path has no extension and
    // have stays empty.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        have = TrimBlanks(p.substr(dot + 1), "bme");
    std::string want = TrimBlanks(extension, "bme");
    // Only one leading dot is dropped: ".txt" and " txt " both match "TXT", but "..txt" does not.
    if (!want.empty() && want[0] == '.')
        want = TrimBlanks(want.substr(1), "bme");
    return EqualNoCase(have, want);
}
