/*
 * Converts drawing text between a byte code page or UTF-8 and Unicode code points, honouring the
 * \U+XXXX and \M+nXXXX escapes drawings use inside byte text. TextToUnicode turns each byte that
 * forms no character into a marker in U+DC80..U+DCFF, and UnicodeToText writes those markers back
 * as the same bytes, so unreadable bytes survive a round trip. Code pages are opened once per
 * number through the platform converter and cache their per-character results. RecodeText,
 * SplitText and the name helpers build on these two directions.
 */
#include "database/text_codec.h"

#include <cctype>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace torvel {

namespace {

// Process-wide value returned by DatabaseCodepage; 950 until SetDatabaseCodepage changes it.
int gDatabaseCodepage = 950;

// An undecodable byte b, always 0x80 or above, is stored as 0xDC00 + b, e.g. 0xA1 as U+DCA1, in
// the surrogate range DecodeUtf8 never returns.
constexpr char32_t kByteEscape = 0xDC00;   // U+DC80..U+DCFF: a byte that is no character

bool IsByteEscape(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// ---------------------------------------------------------------- UTF-8

// The character at s[i] (strict: no overlong forms, no surrogates); 0 length
// when the bytes are no character.
size_t DecodeUtf8(const unsigned char *s, size_t n, char32_t *c) {
    // Needs n >= 1. The lead byte fixes the length and C0, C1, F5..FF are refused; 0x7F >> len
    // masks its payload. E4 B8 AD gives 4, then 0x138, then 0x138<<6 | 0x2D = 0x4E2D, length 3.
    unsigned char b = s[0];
    size_t len = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (len == 0 || len > n) return 0;
    if (len == 1) { *c = b; return 1; }
    char32_t v = b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (s[k] & 0x3F);
    }
    // Smallest value per length: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
    static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < least[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *c = v;
    return len;
}

// Callers keep c at most 0x10FFFF and outside surrogates; 0x4E2D comes out as E4 B8 AD.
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

// ---------------------------------------------------------------- code pages

// One code page, its conversions remembered as they are asked for (the
// system converters are slow per character, drawings repeat characters).
class Codepage {
public:
    explicit Codepage(int cp);
    ~Codepage();
    Codepage(const Codepage &) = delete;
    Codepage &operator=(const Codepage &) = delete;
    bool ok() const { return ok_; }

    // The character at s (n bytes left), its length in *len; false when the
    // byte there starts no character.
    bool Decode(const unsigned char *s, size_t n, char32_t *c, size_t *len);
    // The bytes of c; empty when the code page lacks it (or would give
    // back another character for it).
    const std::string &Encode(char32_t c);

private:
    bool SystemDecode(const char *bytes, size_t n, char32_t *c);
    bool SystemEncode(char32_t c, std::string *out);

    int cp_;
    bool ok_ = false;
    // Failures are cached as kNoCharacter, so each sequence reaches the system converter once; the
    // length keeps byte A4 (0x100A4) apart from pair A4 A1 (0x2A4A1).
    std::unordered_map<uint32_t, char32_t> decoded_;   // key: length << 16 | bytes
    // Entries are never erased and unordered_map keeps references valid across inserts, so the
    // reference Encode returns stays usable.
    std::unordered_map<char32_t, std::string> encoded_;
#if !defined(_WIN32)
    iconv_t toUnicode_ = (iconv_t)-1, fromUnicode_ = (iconv_t)-1;
#endif
};

constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// After ASCII, one byte is tried before two, so a byte that decodes alone is never joined to the
// next; at most two bytes form a character.
bool Codepage::Decode(const unsigned char *s, size_t n, char32_t *c, size_t *len) {
    if (s[0] < 0x80) {
        *c = s[0];
        *len = 1;
        return true;
    }
    for (size_t l = 1; l <= 2 && l <= n; ++l) {
        uint32_t key = uint32_t(l) << 16 | (l == 1 ? s[0] : (uint32_t(s[0]) << 8 | s[1]));
        auto it = decoded_.find(key);
        if (it == decoded_.end()) {
            char32_t v = kNoCharacter;
            if (!SystemDecode(reinterpret_cast<const char *>(s), l, &v)) v = kNoCharacter;
            it = decoded_.emplace(key, v).first;
        }
        if (it->second != kNoCharacter) {
            *c = it->second;
            *len = l;
            return true;
        }
    }
    return false;
}

// Keeps the system's bytes only when they decode back to c using all of them; otherwise an empty
// entry is cached, which callers turn into an escape.
const std::string &Codepage::Encode(char32_t c) {
    auto it = encoded_.find(c);
    if (it != encoded_.end()) return it->second;
    std::string bytes;
    if (SystemEncode(c, &bytes) && !bytes.empty()) {
        // only what reads back as the same character: no best-fit stand-ins
        char32_t back = 0;
        size_t len = 0;
        const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data());
        if (!Decode(b, bytes.size(), &back, &len) || back != c || len != bytes.size()) bytes.clear();
    } else {
        bytes.clear();
    }
    return encoded_.emplace(c, std::move(bytes)).first->second;
}

#if defined(_WIN32)

Codepage::Codepage(int cp) : cp_(cp) {
    CPINFO info;
    ok_ = GetCPInfo(UINT(cp), &info) != 0;
}

Codepage::~Codepage() = default;

bool Codepage::SystemDecode(const char *bytes, size_t n, char32_t *c) {
    wchar_t w[4];
    // Invalid bytes fail instead of giving a substitute. A surrogate pair D83D DE00 gives 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600.
    int m = MultiByteToWideChar(UINT(cp_), MB_ERR_INVALID_CHARS, bytes, int(n), w, 4);
    if (m == 1) {
        *c = char16_t(w[0]);
    } else if (m == 2 && w[0] >= 0xD800 && w[0] < 0xDC00 && w[1] >= 0xDC00 && w[1] < 0xE000) {
        *c = 0x10000 + ((char32_t(w[0]) - 0xD800) << 10) + (char32_t(w[1]) - 0xDC00);
    } else {
        return false;
    }
    // a lone lead byte may come back as the code page's default character
    return !(n == 1 && IsDBCSLeadByteEx(UINT(cp_), BYTE(bytes[0])));
}

bool Codepage::SystemEncode(char32_t c, std::string *out) {
    wchar_t w[2];
    int wn = 1;
    if (c >= 0x10000) {
        w[0] = wchar_t(0xD800 + ((c - 0x10000) >> 10));
        w[1] = wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        wn = 2;
    } else {
        w[0] = wchar_t(c);
    }
    char buf[8];
    BOOL usedDefault = FALSE;
    // Best-fit approximations and the default character are refused.
    int m = WideCharToMultiByte(UINT(cp_), WC_NO_BEST_FIT_CHARS, w, wn, buf, sizeof buf, nullptr, &usedDefault);
    if (m <= 0 || usedDefault) return false;
    out->assign(buf, size_t(m));
    return true;
}

#else

// 28591..28606 map to ISO-8859-1..16 (28595 gives ISO-8859-5); other unlisted numbers become 'CP'
// plus the number, e.g. CP932.
std::string IconvName(int cp) {
    switch (cp) {
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    default: break;
    }
    if (cp >= 28591 && cp <= 28606) return "ISO-8859-" + std::to_string(cp - 28590);
    return "CP" + std::to_string(cp);
}

Codepage::Codepage(int cp) : cp_(cp) {
    std::string name = IconvName(cp);
    toUnicode_ = iconv_open("UTF-32LE", name.c_str());
    fromUnicode_ = iconv_open(name.c_str(), "UTF-32LE");
    ok_ = toUnicode_ != (iconv_t)-1 && fromUnicode_ != (iconv_t)-1;
}

Codepage::~Codepage() {
    if (toUnicode_ != (iconv_t)-1) iconv_close(toUnicode_);
    if (fromUnicode_ != (iconv_t)-1) iconv_close(fromUnicode_);
}

// Resets the converter so state from an earlier call cannot leak in; exactly one four-byte
// UTF-32LE unit must come out, so bytes giving none or two characters fail.
bool Codepage::SystemDecode(const char *bytes, size_t n, char32_t *c) {
    char in[4] = {};
    for (size_t i = 0; i < n; ++i) in[i] = bytes[i];
    unsigned char out[16];
    char *ip = in, *op = reinterpret_cast<char *>(out);
    size_t il = n, ol = sizeof out;
    iconv(toUnicode_, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(toUnicode_, &ip, &il, &op, &ol);
    if (r == (size_t)-1 || il != 0) return false;
    // converters that combine a letter with a following mark (CP1255, CP1258)
    // hold the letter back until the input ends: flush it out
    if (iconv(toUnicode_, nullptr, nullptr, &op, &ol) == (size_t)-1) return false;
    if (sizeof out - ol != 4) return false;
    *c = char32_t(out[0] | (out[1] << 8) | (out[2] << 16) | (uint32_t(out[3]) << 24));
    return true;
}

bool Codepage::SystemEncode(char32_t c, std::string *out) {
    char in[4] = {char(c & 0xFF), char((c >> 8) & 0xFF), char((c >> 16) & 0xFF), char((c >> 24) & 0xFF)};
    char buf[16];
    char *ip = in, *op = buf;
    size_t il = sizeof in, ol = sizeof buf;
    iconv(fromUnicode_, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(fromUnicode_, &ip, &il, &op, &ol);
    if (r == (size_t)-1 || il != 0) return false;
    // the shift state of stateful encodings back to the start
    size_t r2 = iconv(fromUnicode_, nullptr, nullptr, &op, &ol);
    if (r2 == (size_t)-1) return false;
    out->assign(buf, size_t(op - buf));
    return true;
}

#endif

// Failed pages stay cached too, so they are not reopened; unique_ptr keeps each object's address
// fixed as the map grows.
Codepage *Get(int cp) {
    static std::map<int, std::unique_ptr<Codepage>> all;
    auto it = all.find(cp);
    if (it == all.end()) it = all.emplace(cp, std::make_unique<Codepage>(cp)).first;
    return it->second->ok() ? it->second.get() : nullptr;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly digits hex digits, either case, from at: '4e2D' gives 0x4E2D; running past the end
// fails.
bool HexValue(const std::string &s, size_t at, size_t digits, uint32_t *v) {
    if (at + digits > s.size()) return false;
    uint32_t r = 0;
    for (size_t k = 0; k < digits; ++k) {
        int h = Hex(s[at + k]);
        if (h < 0) return false;
        r = r << 4 | uint32_t(h);
    }
    *v = r;
    return true;
}

bool IsControl(uint32_t c) { return c < 0x20 || c == 0x7F; }

// The escape at text[i] (a backslash): its character and length, or false.
bool DecodeEscape(const std::string &text, size_t i, char32_t *c, size_t *len) {
    // Accepts \U+XXXX (7 bytes) and \M+nXXXX (8 bytes), either letter case.
    if (i + 2 >= text.size() || text[i + 2] != '+') return false;
    char kind = text[i + 1];
    uint32_t v = 0;
    if ((kind == 'U' || kind == 'u') && HexValue(text, i + 3, 4, &v)) {
        *len = 7;
        // a surrogate pair written as two escapes is one character
        uint32_t low = 0;
        // '\U+D83D\U+DE00' is 14 bytes giving the one character 0x1F600; a high half without a low
        // escape stays a 7-byte escape.
        if (v >= 0xD800 && v < 0xDC00 && i + 14 <= text.size() && text[i + 7] == '\\' &&
            (text[i + 8] == 'U' || text[i + 8] == 'u') && text[i + 9] == '+' && HexValue(text, i + 10, 4, &low) &&
            low >= 0xDC00 && low < 0xE000) {
            v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
            *len = 14;
        }
        // an escape of a control character stays text: decoded it would be
        // a raw line break or a NUL that cuts the string
        if (IsControl(v)) return false;
        *c = v;
        return true;
    }
    if ((kind == 'M' || kind == 'm') && i + 3 < text.size() && HexValue(text, i + 4, 4, &v)) {
        // n from 1 to 5 picks a page, 0 unused; the digits are lead byte then trail byte and must
        // decode as one two-byte character.
        static const int pages[] = {0, 932, 950, 949, 1361, 936};
        int n = text[i + 3] - '0';
        if (n < 1 || n > 5) return false;
        Codepage *cp = Get(pages[n]);
        if (!cp) return false;
        unsigned char b[2] = {(unsigned char)(v >> 8), (unsigned char)(v & 0xFF)};
        size_t l = 0;
        if (!cp->Decode(b, 2, c, &l) || l != 2) return false;
        *len = 8;
        return true;
    }
    return false;
}

// Always four upper-case digits; 0x1F600 gives '\U+D83D\U+DE00', marker U+DCA1 gives '\U+DCA1',
// both read back by DecodeEscape.
void AppendEscape(char32_t c, std::string *out) {
    static const char hex[] = "0123456789ABCDEF";
    auto unit = [&](uint32_t u) {
        *out += "\\U+";
        for (int shift = 12; shift >= 0; shift -= 4) out->push_back(hex[(u >> shift) & 15]);
    };
    if (c >= 0x10000) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        unit(c);
    }
}

}  // namespace

// Backslash counts as not plain because it may start an escape that recoding changes.
bool PlainAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80 || c == '\\') return false;
    return true;
}

int DatabaseCodepage() { return gDatabaseCodepage; }
void SetDatabaseCodepage(int codepage) { gDatabaseCodepage = codepage; }

bool CodepageSupported(int codepage) { return codepage == kUtf8Codepage || Get(codepage) != nullptr; }

// Escapes are tried first, so even ASCII text '\U+4E2D' becomes one character; a backslash
// starting no valid escape stays a byte. A high byte that does not decode, or any when the page
// cannot open, becomes its marker and decoding resumes at the next byte.
std::u32string TextToUnicode(const std::string &text, int codepage) {
    std::u32string out;
    out.reserve(text.size());
    Codepage *cp = codepage == kUtf8Codepage ? nullptr : Get(codepage);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        char32_t c = 0;
        size_t len = 0;
        if (s[i] == '\\' && DecodeEscape(text, i, &c, &len)) {
            out.push_back(c);
            i += len;
            continue;
        }
        if (s[i] < 0x80) {
            out.push_back(s[i++]);
            continue;
        }
        bool ok = codepage == kUtf8Codepage ? (len = DecodeUtf8(s + i, n - i, &c)) != 0
                                              : cp && cp->Decode(s + i, n - i, &c, &len);
        if (!ok) {
            c = kByteEscape + s[i];
            len = 1;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

// Characters the page cannot hold, and surrogate or out-of-range values in UTF-8, become \U+
// escapes.
std::string UnicodeToText(const std::u32string &chars, int codepage) {
    Codepage *cp = codepage == kUtf8Codepage ? nullptr : Get(codepage);
    auto encode = [&](char32_t c, std::string *out) {
        if (c < 0x80) {
            out->push_back(char(c));
        } else if (codepage == kUtf8Codepage) {
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) AppendEscape(c, out);
            else AppendUtf8(c, out);
        } else {
            const std::string *bytes = cp ? &cp->Encode(c) : nullptr;
            if (bytes && !bytes->empty()) *out += *bytes;
            else AppendEscape(c, out);
        }
    };
    // whether byte b, written raw before `after`, would read back as a
    // character: alone, or with bytes that follow
    auto readsAsCharacter = [&](unsigned char b, const std::string &after) {
        unsigned char buf[4] = {b, 0, 0, 0};
        size_t n = 1;
        for (size_t k = 0; k < after.size() && n < 4; ++k) buf[n++] = (unsigned char)after[k];
        char32_t c = 0;
        size_t len = 0;
        if (codepage == kUtf8Codepage) return DecodeUtf8(buf, n, &c) != 0;
        return cp && cp->Decode(buf, n, &c, &len);
    };
    // Without markers nothing can merge with a neighbour, so one forward pass suffices.
    bool byteEscapes = false;
    for (char32_t c : chars)
        if (IsByteEscape(c)) byteEscapes = true;
    std::string out;
    out.reserve(chars.size());
    if (!byteEscapes) {
        for (char32_t c : chars) encode(c, &out);
        return out;
    }
    // A byte that is no character goes out as that byte unless this code
    // page reads it as one, alone or joined to what follows; then as its
    // escape, which reads back as the same byte. Decided from the end, where what
    // follows each byte is known.
    std::vector<std::string> pieces(chars.size());
    std::string after;   // the first bytes of what follows
    // A marker whose byte, followed by the next output bytes, would decode as a character is
    // written as its \U+DCxx escape; otherwise the raw byte goes out. Only four following bytes
    // matter to readsAsCharacter.
    for (size_t i = chars.size(); i-- > 0;) {
        char32_t c = chars[i];
        if (IsByteEscape(c)) {
            unsigned char b = (unsigned char)(c - kByteEscape);
            if (readsAsCharacter(b, after)) AppendEscape(c, &pieces[i]);
            else pieces[i].push_back(char(b));
        } else {
            encode(c, &pieces[i]);
        }
        after = (pieces[i] + after).substr(0, 4);
    }
    for (const std::string &p : pieces) out += p;
    return out;
}

// Cuts text into parts of at most maxBytes without splitting an escape, a backslash with its next
// ASCII byte, or a multi-byte character; the largest unit, a 14-byte escape pair, fits the floor
// of 16. 20 ASCII bytes with maxBytes 16 give parts of 16 and 4; empty text gives one empty part.
std::vector<std::string> SplitText(const std::string &text, int codepage, size_t maxBytes) {
    std::vector<std::string> parts;
    if (maxBytes < 16) maxBytes = 16;   // room for a character and an escape pair
    Codepage *cp = codepage == kUtf8Codepage ? nullptr : Get(codepage);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text.data());
    // the length of the piece that starts at i and must stay whole
    auto unit = [&](size_t i) -> size_t {
        size_t n = text.size();
        if (size_t e = EscapeLengthAt(text, i)) return e;
        // A backslash before a high byte stays alone, so it never takes half a character.
        if (s[i] == '\\') return i + 1 < n ? 1 + (s[i + 1] < 0x80 ? 1 : 0) : 1;   // a formatting code's letter
        if (s[i] < 0x80) return 1;
        char32_t c = 0;
        size_t len = 0;
        if (codepage == kUtf8Codepage) len = DecodeUtf8(s + i, n - i, &c);
        else if (!cp || !cp->Decode(s + i, n - i, &c, &len)) len = 0;
        return len ? len : 1;
    };
    std::string part;
    for (size_t i = 0; i < text.size();) {
        size_t len = unit(i);
        if (!part.empty() && part.size() + len > maxBytes) {
            parts.push_back(std::move(part));
            part.clear();
        }
        part.append(text, i, len);
        i += len;
    }
    parts.push_back(std::move(part));
    return parts;
}

size_t EscapeLengthAt(const std::string &text, size_t pos) {
    char32_t c = 0;
    size_t len = 0;
    return pos < text.size() && text[pos] == '\\' && DecodeEscape(text, pos, &c, &len) ? len : 0;
}

std::string RecodeText(const std::string &text, int from, int to) {
    if (PlainAscii(text)) return text;
    if (from != to) return UnicodeToText(TextToUnicode(text, from), to);
    // the same code page: every byte stays, escapes of characters it has
    // become those characters
    if (text.find('\\') == std::string::npos) return text;
    Codepage *cp = from == kUtf8Codepage ? nullptr : Get(from);
    if (from != kUtf8Codepage && !cp) return text;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text.data());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0, n = text.size(); i < n;) {
        char32_t c = 0;
        size_t len = 0;
        // In UTF-8, '\U+4E2D' becomes E4 B8 AD. '\U+005C' stays an escape because its result holds
        // a backslash, which could start a new escape; markers keep their escapes too.
        if (s[i] == '\\' && DecodeEscape(text, i, &c, &len)) {
            std::string bytes = UnicodeToText(std::u32string(1, c), to);
            // a character the code page lacks keeps the escape as written
            if (bytes.find('\\') == std::string::npos && !IsByteEscape(c)) {
                out += bytes;
                i += len;
                continue;
            }
            out.append(text, i, len);
            i += len;
            continue;
        }
        if (s[i] >= 0x80) {
            // a double-byte character is copied whole: its trail byte may be a backslash
            bool ok = from == kUtf8Codepage ? (len = DecodeUtf8(s + i, n - i, &c)) != 0 : cp->Decode(s + i, n - i, &c, &len);
            if (!ok) len = 1;
        } else {
            len = 1;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}

// Text that is not entirely valid UTF-8 is returned unchanged; otherwise it is recoded, keeping
// escapes for characters the page lacks.
std::string TypedTextToCodepage(const std::string &line, int codepage) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line.data());
    for (size_t i = 0, n = line.size(); i < n;) {
        char32_t c = 0;
        size_t len = DecodeUtf8(s + i, n - i, &c);
        if (!len) return line;
        i += len;
    }
    return RecodeText(line, kUtf8Codepage, codepage);
}

// Blanks removed and upper-cased, a prefix followed by 1 to 5 digits gives that number, so
// 'ansi_1252' gives 1252 and 'DOS 866' gives 866; otherwise the fixed names decide, and an unknown
// name gives 0.
int CodepageOfDrawingName(const std::string &name) {
    std::string u;
    for (char c : name)
        if (c != ' ' && c != '\t' && c != '\r') u.push_back(char(std::toupper((unsigned char)c)));
    auto number = [](const std::string &digits) {
        if (digits.empty() || digits.size() > 5) return 0;
        for (char c : digits)
            if (!std::isdigit((unsigned char)c)) return 0;
        return std::stoi(digits);
    };
    for (const char *prefix : {"ANSI_", "DOS_", "DOS", "CP", "MS"})
        if (u.rfind(prefix, 0) == 0) {
            if (int n = number(u.substr(std::string(prefix).size()))) return n;
        }
    static const std::map<std::string, int> named = {
        {"ASCII", 1252},   // written by programs that mean the system's code page
        {"ISO8859-1", 28591}, {"ISO8859-2", 28592}, {"ISO8859-5", 28595}, {"ISO8859-7", 28597},
        {"BIG5", 950},     {"GB2312", 936},       {"GBK", 936},          {"KSC5601", 949},
        {"JOHAB", 1361},   {"SJIS", 932},         {"SHIFT_JIS", 932},    {"MAC-ROMAN", 10000},
        {"MACINTOSH", 10000}, {"UTF8", kUtf8Codepage}, {"UTF-8", kUtf8Codepage}};
    auto it = named.find(u);
    return it == named.end() ? 0 : it->second;
}

// 1252 gives 'ANSI_1252', which CodepageOfDrawingName reads back as 1252.
std::string DrawingNameOfCodepage(int codepage) {
    if (codepage == kUtf8Codepage) return "UTF-8";
    return "ANSI_" + std::to_string(codepage);
}

}  // namespace torvel
