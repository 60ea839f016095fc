#include "frame/mbcs.h"

namespace {

unsigned char FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Compares one character of each string; advances both pointers past it.
// Returns the difference of the first differing byte, 0 when equal.
int CompareChar(const unsigned char *&a, const unsigned char *&b) {
    std::size_t la = MbcsCharLength(reinterpret_cast<const char *>(a));
    std::size_t lb = MbcsCharLength(reinterpret_cast<const char *>(b));
    if (la == 1 && lb == 1) {
        int d = FoldLower(*a) - FoldLower(*b);
        ++a;
        ++b;
        return d;
    }
    // At least one side is a double-byte character (or the end): compare
    // bytes as they are. A single byte never equals a double-byte character.
    if (*a != *b) return *a - *b;
    if (la != lb) {
        // Same first byte, but one side ends after it (a lone lead byte at the
        // end of its string). The shorter character sorts first.
        return la < lb ? -1 : 1;
    }
    if (la == 2 && a[1] != b[1]) return a[1] - b[1];
    a += la;
    b += lb;
    return 0;
}

}  // namespace

bool MbcsIsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

std::size_t MbcsCharLength(const char *text) {
    if (!text || !*text) return 0;
    if (MbcsIsLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0') return 2;
    return 1;
}

const char *MbcsNext(const char *text) { return text ? text + MbcsCharLength(text) : text; }

char *MbcsNext(char *text) { return text ? text + MbcsCharLength(text) : text; }

int MbcsCompareNoCase(const char *a, const char *b) {
    const unsigned char *pa = reinterpret_cast<const unsigned char *>(a ? a : "");
    const unsigned char *pb = reinterpret_cast<const unsigned char *>(b ? b : "");
    while (*pa || *pb) {
        int d = CompareChar(pa, pb);
        if (d != 0) return d;
    }
    return 0;
}

int MbcsCompareNoCase(const char *a, const char *b, std::size_t length) {
    const unsigned char *pa = reinterpret_cast<const unsigned char *>(a ? a : "");
    const unsigned char *pb = reinterpret_cast<const unsigned char *>(b ? b : "");
    const unsigned char *starta = pa;
    // Both pointers advance by the same amount while the strings are equal,
    // so one offset tells how far the comparison has gone.
    while ((*pa || *pb) && static_cast<std::size_t>(pa - starta) < length) {
        int d = CompareChar(pa, pb);
        if (d != 0) return d;
    }
    return 0;
}

bool MbcsEqualNoCase(const char *a, const char *b) { return MbcsCompareNoCase(a, b) == 0; }

bool MbcsEqualNoCase(const std::string &a, const std::string &b) {
    return a.size() == b.size() && MbcsCompareNoCase(a.c_str(), b.c_str()) == 0;
}

char *MbcsUpper(char *text) {
    if (!text) return text;
    for (char *p = text; *p; p = MbcsNext(p)) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    return text;
}

std::string MbcsUpper(const std::string &text) {
    std::string result = text;
    MbcsUpper(&result[0]);
    return result;
}

const char *MbcsFindChar(const char *text, char c) {
    if (!text) return nullptr;
    for (const char *p = text; *p; p = MbcsNext(p)) {
        if (*p == c && MbcsCharLength(p) == 1) return p;
    }
    return c == '\0' ? text + std::char_traits<char>::length(text) : nullptr;
}

const char *MbcsFindLastChar(const char *text, char c) {
    if (!text) return nullptr;
    const char *found = nullptr;
    const char *p = text;
    for (; *p; p = MbcsNext(p)) {
        if (*p == c && MbcsCharLength(p) == 1) found = p;
    }
    return c == '\0' ? p : found;
}
