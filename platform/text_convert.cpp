// text_convert.cpp - code page conversion on the system's own services:
// Windows' national language functions in the DLL, iconv (and OpenCC for
// simplified to traditional Chinese, when the build found it) on Linux.
//
// Every conversion goes through Unicode code points. A byte that is no
// character of its code page travels as U+DC80..U+DCFF and comes out as the
// same byte, so a conversion never loses or invents bytes.
#include "platform/text_convert.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/sds.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#ifdef TOLLEX_HAVE_OPENCC
#include <opencc/opencc.h>
#endif
#endif

namespace {

// A byte in 0x80..0xFF that decodes to no character becomes kByteEscape plus the byte, so
// U+DC80..U+DCFF. No decoded character can have those values, since surrogates are rejected, so
// Encode can give the byte back.
constexpr char32_t kByteEscape = 0xDC00;

// Pure ASCII text passes through ConvertCodePage and HostNameToUtf8 unchanged.
bool IsAscii(const std::string &text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

void AppendUtf8(char32_t c, std::string *out) {
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// One UTF-8 character at `at`: its code point and length; false for bytes
// that are no well-formed character.
bool DecodeUtf8(const std::string &text, std::size_t at, char32_t *c, std::size_t *length) {
    unsigned char b = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4;
    // continuation bytes and 0xF8..0xFF give 0 and are rejected.
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || at + n > text.size()) return false;
    char32_t v = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        unsigned char t = static_cast<unsigned char>(text[at + i]);
        if ((t & 0xC0) != 0x80) return false;
        v = (v << 6) | (t & 0x3F);
    }
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 least for two bytes), values
    // above U+10FFFF and surrogates.
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    *c = v;
    *length = n;
    return true;
}

std::u32string Utf8ToUnicode(const std::string &text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        std::size_t n;
        if (DecodeUtf8(text, i, &c, &n)) {
            out.push_back(c);
            i += n;
        } else {
            // An undecodable byte is carried as an escape, and decoding resumes at the next byte:
            // "A\xFFB" gives A, U+DCFF, B.
            out.push_back(kByteEscape + static_cast<unsigned char>(text[i++]));
        }
    }
    return out;
}

std::string UnicodeToUtf8(const std::u32string &text) {
    std::string out;
    for (char32_t c : text) {
        // Escaped bytes go back as the raw byte, so Utf8ToUnicode followed by this function
        // returns exactly the input bytes.
        if (c >= kByteEscape + 0x80 && c <= kByteEscape + 0xFF)
            out.push_back(char(c - kByteEscape));
        else
            AppendUtf8(c, &out);
    }
    return out;
}

void AppendEscape(char32_t c, std::string *out) {
    auto unit = [out](unsigned u) {
        char buffer[8];
        // Masking to 16 bits keeps the output at four hex digits, so the eight-byte buffer (\U+,
        // four digits and a zero) always holds it.
        std::snprintf(buffer, sizeof buffer, "\\U+%04X", u & 0xFFFF);
        *out += buffer;
    };
    // A character beyond U+FFFF is written as a surrogate pair of escapes: U+20000 gives
    // \U+D840\U+DC00.
    if (c >= 0x10000) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        unit(unsigned(c));
    }
}

bool HexUnit(const std::u32string &text, std::size_t at, unsigned *value) {
    // An escape is exactly seven units: a backslash, U or u, '+', then four hex digits in either
    // case.
    if (at + 7 > text.size() || text[at] != '\\' || (text[at + 1] != 'U' && text[at + 1] != 'u') ||
        text[at + 2] != '+')
        return false;
    unsigned v = 0;
    for (std::size_t i = at + 3; i < at + 7; ++i) {
        char32_t h = text[i];
        int d = h >= '0' && h <= '9' ? int(h - '0') : h >= 'A' && h <= 'F' ? int(h - 'A' + 10)
                : h >= 'a' && h <= 'f' ? int(h - 'a' + 10) : -1;
        if (d < 0) return false;
        v = v * 16 + unsigned(d);
    }
    *value = v;
    return true;
}

// The escapes \U+XXXX (a pair of them for a character beyond U+FFFF) as the
// characters they stand for.
std::u32string ResolveEscapes(const std::u32string &text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned v = 0, low = 0;
        // \U+0000 is kept as literal text rather than becoming a NUL.
        if (HexUnit(text, i, &v) && v != 0) {
            // A high surrogate followed by a low one joins into one character and uses fourteen
            // units. A lone surrogate escape stays literal text.
            if (v >= 0xD800 && v < 0xDC00 && HexUnit(text, i + 7, &low) && low >= 0xDC00 && low < 0xE000) {
                out.push_back(char32_t(0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00)));
                i += 14;
                continue;
            }
            if (v < 0xD800 || v >= 0xE000) {
                out.push_back(char32_t(v));
                i += 7;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

#ifdef _WIN32

std::u32string Decode(const std::string &text, int codePage) {
    if (codePage == kCodePageUtf8) return Utf8ToUnicode(text);
    // character by character, so that a stray byte stays a byte
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        wchar_t wide[4];
        int made = 0;
        std::size_t used = 0;
        // Tries the byte alone, then with the next one, so single-byte and double-byte characters
        // are found without knowing the code page's lead bytes. MB_ERR_INVALID_CHARS makes an
        // incomplete sequence fail rather than map to a default character.
        for (std::size_t n = 1; n <= 2 && i + n <= text.size() && made == 0; ++n) {
            made = MultiByteToWideChar(UINT(codePage), MB_ERR_INVALID_CHARS, text.data() + i, int(n), wide, 4);
            used = n;
        }
        if (made == 1) {
            out.push_back(wide[0]);
            i += used;
        } else if (made == 2 && wide[0] >= 0xD800 && wide[0] < 0xDC00) {
            out.push_back(char32_t(0x10000 + ((wide[0] - 0xD800) << 10) + (wide[1] - 0xDC00)));
            i += used;
        } else {
            // A byte that starts no character is escaped, and the next byte is tried on its own,
            // so one bad byte never swallows a good one after it.
            out.push_back(kByteEscape + b);
            ++i;
        }
    }
    return out;
}

std::string Encode(const std::u32string &text, int codePage) {
    if (codePage == kCodePageUtf8) return UnicodeToUtf8(text);
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (c >= kByteEscape + 0x80 && c <= kByteEscape + 0xFF) {
            out.push_back(char(c - kByteEscape));
            continue;
        }
        wchar_t wide[2];
        int units = 1;
        if (c >= 0x10000) {
            wide[0] = wchar_t(0xD800 + ((c - 0x10000) >> 10));
            wide[1] = wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            units = 2;
        } else {
            wide[0] = wchar_t(c);
        }
        char bytes[8];
        BOOL usedDefault = FALSE;
        // WC_NO_BEST_FIT_CHARS together with the usedDefault check refuses lookalike and default
        // substitutes. A character the code page lacks is therefore written as \U+XXXX rather than
        // as a wrong character.
        int n = WideCharToMultiByte(UINT(codePage), WC_NO_BEST_FIT_CHARS, wide, units, bytes, sizeof bytes, nullptr,
                                    &usedDefault);
        if (n > 0 && !usedDefault)
            out.append(bytes, std::size_t(n));
        else
            AppendEscape(c, &out);
    }
    return out;
}

std::u32string ToTraditional(const std::u32string &text) {
    std::wstring wide;
    for (char32_t c : text) {
        if (c >= 0x10000) {
            wide.push_back(wchar_t(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(wchar_t(c));
        }
    }
    const LCID traditional = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), SORT_DEFAULT);
    // The first call asks only for the length of the mapped text.
    int n = LCMapStringW(traditional, LCMAP_TRADITIONAL_CHINESE, wide.c_str(), int(wide.size()), nullptr, 0);
    // On any failure the text comes back unchanged, so this step never makes a conversion fail.
    if (n <= 0) return text;
    std::wstring mapped(std::size_t(n), L'\0');
    if (LCMapStringW(traditional, LCMAP_TRADITIONAL_CHINESE, wide.c_str(), int(wide.size()), &mapped[0], n) != n)
        return text;
    std::u32string out;
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        char32_t c = char32_t(mapped[i]);
        // Surrogate pairs in the mapped UTF-16 are joined back into single code points.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < mapped.size()) c = 0x10000 + ((c - 0xD800) << 10) + (mapped[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

#else  // iconv

std::string IconvName(int codePage) {
    // Code pages other than UTF-8 use iconv names of the form "CP" and the number, for example 936
    // gives "CP936"; Ok() reports whether iconv accepted the name.
    return codePage == kCodePageUtf8 ? std::string("UTF-8") : "CP" + std::to_string(codePage);
}

class Iconv {
public:
    Iconv(const std::string &to, const std::string &from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Iconv() {
        if (Ok()) iconv_close(cd_);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts `length` bytes whole; false when any of them does not convert.
    bool Convert(const char *data, std::size_t length, std::string *out) {
        // Resets the shift state so that each call starts fresh, since one converter is reused for
        // many short pieces.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char *in = const_cast<char *>(data);
        std::size_t left = length;
        std::string made;
        while (left > 0) {
            char *to = buffer;
            std::size_t room = sizeof buffer;
            std::size_t r = iconv(cd_, &in, &left, &to, &room);
            made.append(buffer, std::size_t(to - buffer));
            // E2BIG only means the 64-byte buffer is full; the loop has already moved it into
            // `made`, so it continues.
            if (r == std::size_t(-1) && errno != E2BIG) return false;
            // A positive result counts conversions that were not exact; such output is refused
            // like an error.
            if (r != std::size_t(-1) && r > 0) return false;  // converted "approximately"
        }
        char *to = buffer;
        std::size_t room = sizeof buffer;
        // The final call with no input flushes any pending shift sequence.
        if (iconv(cd_, nullptr, nullptr, &to, &room) == std::size_t(-1)) return false;
        made.append(buffer, std::size_t(to - buffer));
        // `out` changes only when the whole conversion succeeds, so a failed attempt leaves
        // nothing partial in it.
        out->append(made);
        return true;
    }

private:
    iconv_t cd_;
};

std::u32string Decode(const std::string &text, int codePage) {
    if (codePage == kCodePageUtf8) return Utf8ToUnicode(text);
    Iconv toUtf8("UTF-8", IconvName(codePage));
    // Without a converter for the code page, the bytes are read as UTF-8, with stray bytes
    // escaped.
    if (!toUtf8.Ok()) return Utf8ToUnicode(text);
    std::string whole;
    // Whole text first; only when that fails is it walked character by character.
    if (toUtf8.Convert(text.data(), text.size(), &whole)) return Utf8ToUnicode(whole);
    // character by character, so that a stray byte stays a byte
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        std::string one;
        std::size_t used = 0;
        // Tries one byte, then two. A lone lead byte of a double-byte character fails as
        // incomplete input, so the pair is tried next.
        for (std::size_t n = 1; n <= 2 && i + n <= text.size() && one.empty(); ++n) {
            if (toUtf8.Convert(text.data() + i, n, &one)) used = n;
        }
        if (!one.empty()) {
            out += Utf8ToUnicode(one);
            i += used;
        } else {
            out.push_back(kByteEscape + static_cast<unsigned char>(text[i++]));
        }
    }
    return out;
}

std::string Encode(const std::u32string &text, int codePage) {
    if (codePage == kCodePageUtf8) return UnicodeToUtf8(text);
    Iconv fromUtf8(IconvName(codePage), "UTF-8");
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c >= kByteEscape + 0x80 && c <= kByteEscape + 0xFF) {
            out.push_back(char(c - kByteEscape));
        } else {
            std::string utf8;
            AppendUtf8(c, &utf8);
            // Each character converts on its own, so one the code page lacks becomes a \U+XXXX
            // escape without disturbing its neighbours.
            if (!fromUtf8.Ok() || !fromUtf8.Convert(utf8.data(), utf8.size(), &out)) AppendEscape(c, &out);
        }
    }
    return out;
}

#ifdef TOLLEX_HAVE_OPENCC
// OpenCC's Taiwan standard: the forms a Big5 host's users read.
class OpenCcConverter {
public:
    OpenCcConverter() : od_(opencc_open("s2tw.json")) {}
    ~OpenCcConverter() {
        if (Ok()) opencc_close(od_);
    }
    OpenCcConverter(const OpenCcConverter &) = delete;
    OpenCcConverter &operator=(const OpenCcConverter &) = delete;
    // opencc_open reports failure as the value -1, checked here.
    bool Ok() const { return od_ != reinterpret_cast<opencc_t>(-1); }
    bool Convert(const std::string &utf8, std::string *out) {
        char *made = opencc_convert_utf8(od_, utf8.c_str(), utf8.size());
        if (!made) return false;
        *out = made;
        // The result is copied into `out` before the library's buffer is freed.
        opencc_convert_utf8_free(made);
        return true;
    }

private:
    opencc_t od_;
};
#endif

std::u32string ToTraditional(const std::u32string &text) {
#ifdef TOLLEX_HAVE_OPENCC
    // the dictionaries load once, on the first text
    static OpenCcConverter converter;
    std::string traditional;
    // Without OpenCC, or when it fails, the text passes through still in simplified form.
    if (converter.Ok() && converter.Convert(UnicodeToUtf8(text), &traditional)) return Utf8ToUnicode(traditional);
#endif
    return text;
}

#endif

}  // namespace

std::string ConvertCodePage(const std::string &text, int from, int to) {
    // The same code page, or pure ASCII text, gives back the input untouched.
    if (from == to || IsAscii(text)) return text;
    std::u32string chars = Decode(text, from);
    // Only the conversion from GBK to Big5 also maps simplified characters to traditional ones, on
    // the code points between decoding and encoding.
    if (from == kCodePageGbk936 && to == kCodePageBig5) chars = ToTraditional(chars);
    return Encode(chars, to);
}

const char *ChineseConversionBackend() {
#ifdef _WIN32
    return "Windows";
#elif defined(TOLLEX_HAVE_OPENCC)
    return "OpenCC";
#else
    return "iconv";
#endif
}

int HostCodePage() {
    // SYSCODEPAGE is tried first, then DWGCODEPAGE; the first that yields a code page wins.
    for (const char *name : {"SYSCODEPAGE", "DWGCODEPAGE"}) {
        sds_resbuf value{};
        if (sds_getvar(name, &value) != RTNORM) continue;
        if (value.restype != RTSTR || !value.resval.rstring) continue;
        // "ANSI_950", "CP936", "950": the number in it
        const char *text = value.resval.rstring;
        const char *digits = std::strpbrk(text, "0123456789");
        int codePage = digits ? std::atoi(digits) : 0;
        // Any value mentioning UTF counts as UTF-8, whatever digits it holds, so the 8 of "UTF-8"
        // is never read as a code page.
        if (std::strstr(text, "UTF") || std::strstr(text, "utf")) codePage = kCodePageUtf8;
        // The host's string is freed whether or not it gave a code page.
        sds_free(value.resval.rstring);
        if (codePage > 0) return codePage;
    }
    // When neither variable gives a code page, kCodePageBig5 is assumed.
    return kCodePageBig5;
}

std::string GbkForHost(const std::string &gbk) { return ConvertCodePage(gbk, kCodePageGbk936, HostCodePage()); }

std::string HostNameToUtf8(const std::string &name) {
    int codePage = HostCodePage();
    // A name with a backslash may carry \U+XXXX escapes such as HostName writes, so it goes
    // through ResolveEscapes even when it is ASCII.
    if (IsAscii(name) && name.find('\\') == std::string::npos) return name;
    // Decoding escapes stray bytes, then ResolveEscapes turns each \U+XXXX back into the character
    // the code page lacked.
    std::u32string chars = ResolveEscapes(codePage == kCodePageUtf8 ? Utf8ToUnicode(name) : Decode(name, codePage));
    return UnicodeToUtf8(chars);
}

// Characters the host's code page lacks become \U+XXXX escapes, which HostNameToUtf8 turns back.
std::string Utf8NameToHost(const std::string &name) { return ConvertCodePage(name, kCodePageUtf8, HostCodePage()); }
