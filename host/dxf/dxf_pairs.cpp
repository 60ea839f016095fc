#include "dxf/dxf_pairs.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "dxf/dxf_limits.h"

namespace torvel {

namespace {

const char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";   // and a 0 byte: 22 in all
const size_t kSentinelSize = 22;

// How a value is stored in a binary file, by its group code.
enum class BinaryValue { Text, Real, Int16, Int32, Int64, Bool, Chunk };

BinaryValue BinaryValueOf(int code) {
    auto in = [code](int a, int b) { return code >= a && code <= b; };
    if (in(310, 319) || code == 1004) return BinaryValue::Chunk;
    if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return BinaryValue::Real;
    if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
        return BinaryValue::Int16;
    if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return BinaryValue::Int32;
    if (in(160, 169)) return BinaryValue::Int64;
    if (in(290, 299)) return BinaryValue::Bool;
    return BinaryValue::Text;
}

uint64_t LittleEndian(const unsigned char *b, size_t n) {
    uint64_t v = 0;
    for (size_t i = n; i-- > 0;) v = (v << 8) | b[i];
    return v;
}

std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

}  // namespace

PairSource::PairSource(std::istream &in) : in_(in), buf_(1 << 20) {}

std::string PairSource::Place(size_t where) const {
    return (binary_ ? "byte " : "line ") + std::to_string(where);
}

bool PairSource::Fail(size_t where, const std::string &msg) {
    if (error_.empty()) error_ = Place(where) + ": " + msg;
    return false;
}

size_t PairSource::Ensure(size_t n) {
    if (len_ - pos_ >= n || ended_) return len_ - pos_;
    std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
    while (len_ < n && !ended_) {
        in_.read(buf_.data() + len_, std::streamsize(buf_.size() - len_));
        size_t got = size_t(in_.gcount());
        if (got == 0) ended_ = true;
        len_ += got;
    }
    return len_ - pos_;
}

// The index of the lowest byte of `mask` (bytes in memory order, a
// little-endian machine) that has its top bit set.
static size_t LowestByte(uint64_t mask) {
#if defined(__GNUC__)
    return size_t(__builtin_ctzll(mask)) / 8;
#else
    size_t i = 0;
    for (; !(mask & 0x80); mask >>= 8) ++i;
    return i;
#endif
}

// The first CR or LF from `p` on, or `limit`. Eight bytes at a time: the
// lowest byte below 14 in a word is the first CR or LF unless it is another
// control byte (a tab), which is passed over.
static const char *FindLineEnd(const char *p, const char *limit) {
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (limit - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        uint64_t low = (w - 0x0E0E0E0E0E0E0E0Eull) & ~w & 0x8080808080808080ull;
        if (!low) {
            p += 8;
            continue;
        }
        p += LowestByte(low);
        if (*p == '\n' || *p == '\r') return p;
        ++p;
    }
#endif
    for (; p < limit; ++p)
        if (*p == '\n' || *p == '\r') return p;
    return limit;
}

// LF, CR LF and a lone CR each end a line (as they do for other readers of
// the format). False at the end of the input, or for a line over the limit
// (error set).
bool PairSource::NextLine(std::string *line) {
    line->clear();
    bool any = false;
    for (;;) {
        size_t n = Ensure(1);
        if (n == 0) {
            if (!any) return false;
            break;
        }
        const char *d = buf_.data() + pos_;
        if (skipLF_) {
            skipLF_ = false;
            if (d[0] == '\n') {
                Skip(1);
                continue;
            }
        }
        size_t end = size_t(FindLineEnd(d, d + n) - d);
        if (line->size() + end > kMaxDxfLine) return Fail(line_ + 1, "line too long");
        line->append(d, end);
        any = true;
        if (end < n) {
            skipLF_ = d[end] == '\r';
            Skip(end + 1);
            break;
        }
        Skip(end);
    }
    ++line_;
    return true;
}

bool PairSource::Next(int *code, std::string *value, size_t *where) {
    if (!error_.empty()) return false;
    if (!started_) {
        started_ = true;
        if (Ensure(kSentinelSize) >= kSentinelSize &&
            std::memcmp(buf_.data() + pos_, kBinarySentinel, kSentinelSize) == 0) {
            binary_ = true;
            Skip(kSentinelSize);
            // the first pair is 0 SECTION: a 0 byte then "S" for one-byte
            // codes (R12 and before), two 0 bytes for two-byte codes
            wideCodes_ = Ensure(2) >= 2 && buf_[pos_] == 0 && buf_[pos_ + 1] == 0;
        } else if (Ensure(3) >= 3 && std::memcmp(buf_.data() + pos_, "\xEF\xBB\xBF", 3) == 0) {
            Skip(3);   // a byte-order mark
        }
    }
    return binary_ ? NextBinary(code, value, where) : NextText(code, value, where);
}

// Narrows [*b, *e) to what lies between the blanks and tabs around it.
static void TrimBlanks(const char **b, const char **e) {
    while (*b < *e && (**b == ' ' || **b == '\t')) ++*b;
    while (*e > *b && ((*e)[-1] == ' ' || (*e)[-1] == '\t')) --*e;
}

// Where the line starting at `from` ends (its CR or LF) and where the next
// one starts; false when the buffer does not show both.
static bool LineInBuffer(const char *from, const char *limit, const char **end, const char **next) {
    const char *p = FindLineEnd(from, limit);
    if (p == limit || (*p == '\r' && p + 1 == limit)) return false;
    *end = p;
    *next = p + (*p == '\r' && p[1] == '\n' ? 2 : 1);
    return true;
}

bool PairSource::NextText(int *code, std::string *value, size_t *where) {
    // Most pairs are two short lines that the buffer holds whole: they are
    // read in place. The rest (a pair across the buffer's end, a CR just
    // read, the end of the input) go line by line below.
    if (!skipLF_) {
        if (len_ - pos_ < 512) Ensure(512);
        const char *start = buf_.data() + pos_, *limit = buf_.data() + len_;
        const char *codeEnd, *valueStart, *valueEnd, *after;
        if (LineInBuffer(start, limit, &codeEnd, &valueStart) &&
            LineInBuffer(valueStart, limit, &valueEnd, &after)) {
            // a code is at most four digits, with blanks around them
            const char *b = start, *e = codeEnd;
            TrimBlanks(&b, &e);
            int c = 0;
            const char *d = b;
            for (; d < e && d - b < 4 && *d >= '0' && *d <= '9'; ++d) c = c * 10 + (*d - '0');
            if (b != e && d == e && c <= 1071) {
                *code = c;
                *where = line_ + 1;
                value->assign(valueStart, valueEnd);
                line_ += 2;
                Skip(size_t(after - start));
                return true;
            }
            // a bad code: the slow path names it
        }
    }
    if (!NextLine(&codeLine_)) return false;
    *where = line_;
    const char *b = codeLine_.data(), *e = b + codeLine_.size();
    TrimBlanks(&b, &e);
    int c = 0;
    auto r = std::from_chars(b, e, c);
    if (b == e || r.ec != std::errc() || r.ptr != e || c < 0 || c > 1071)
        return Fail(line_, "bad group code \"" + Trim(codeLine_).substr(0, 40) + "\"");
    *code = c;
    if (!NextLine(value)) {
        if (!error_.empty()) return false;
        return Fail(*where, "unexpected end of file after group code " + std::to_string(c));
    }
    return true;
}

bool PairSource::ReadBytes(void *out, size_t n) {
    if (Ensure(n) < n) return false;
    std::memcpy(out, buf_.data() + pos_, n);
    Skip(n);
    return true;
}

bool PairSource::ReadCString(std::string *s) {
    s->clear();
    for (;;) {
        size_t n = Ensure(1);
        if (n == 0) return false;
        const char *d = buf_.data() + pos_;
        const void *zero = std::memchr(d, 0, n);
        size_t take = zero ? size_t(static_cast<const char *>(zero) - d) : n;
        if (s->size() + take > kMaxDxfLine) return false;
        s->append(d, take);
        Skip(zero ? take + 1 : take);
        if (zero) return true;
    }
}

bool PairSource::NextBinary(int *code, std::string *value, size_t *where) {
    *where = consumed_;
    if (Ensure(1) == 0) return false;
    unsigned char b[8];
    int c = 0;
    if (wideCodes_) {
        if (!ReadBytes(b, 2)) return Fail(*where, "unexpected end of file in a group code");
        c = int16_t(uint16_t(LittleEndian(b, 2)));
    } else {
        if (!ReadBytes(b, 1)) return Fail(*where, "unexpected end of file in a group code");
        c = b[0];
        if (c == 255) {   // a larger code follows in two bytes
            if (!ReadBytes(b, 2)) return Fail(*where, "unexpected end of file in a group code");
            c = int16_t(uint16_t(LittleEndian(b, 2)));
        }
    }
    if (c < 0 || c > 1071) return Fail(*where, "bad group code " + std::to_string(c));
    *code = c;
    auto truncated = [&] { return Fail(*where, "unexpected end of file after group code " + std::to_string(c)); };
    char text[64];
    switch (BinaryValueOf(c)) {
    case BinaryValue::Text:
        if (!ReadCString(value)) {
            if (Ensure(1) == 0) return truncated();
            return Fail(*where, "string too long for group " + std::to_string(c));
        }
        if (value->find_first_of("\r\n") != std::string::npos) {
            // line breaks take the caret form the ASCII file has for them
            std::string t;
            for (char ch : *value) t += ch == '\n' ? "^J" : ch == '\r' ? "^M" : std::string(1, ch);
            *value = std::move(t);
        }
        return true;
    case BinaryValue::Real: {
        if (!ReadBytes(b, 8)) return truncated();
        uint64_t bits = LittleEndian(b, 8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        auto r = std::to_chars(text, text + sizeof text, v);
        value->assign(text, r.ptr);
        return true;
    }
    case BinaryValue::Int16:
        if (!ReadBytes(b, 2)) return truncated();
        *value = std::to_string(int16_t(uint16_t(LittleEndian(b, 2))));
        return true;
    case BinaryValue::Int32:
        if (!ReadBytes(b, 4)) return truncated();
        *value = std::to_string(int32_t(uint32_t(LittleEndian(b, 4))));
        return true;
    case BinaryValue::Int64:
        if (!ReadBytes(b, 8)) return truncated();
        *value = std::to_string(int64_t(LittleEndian(b, 8)));
        return true;
    case BinaryValue::Bool:
        if (!ReadBytes(b, 1)) return truncated();
        *value = std::to_string(int(b[0]));
        return true;
    case BinaryValue::Chunk: {
        // a length byte, then the bytes; kept as the hex text the ASCII form has
        if (!ReadBytes(b, 1)) return truncated();
        size_t n = b[0];
        std::string raw(n, '\0');
        if (n && !ReadBytes(&raw[0], n)) return truncated();
        static const char hex[] = "0123456789ABCDEF";
        value->clear();
        for (unsigned char x : raw) {
            value->push_back(hex[x >> 4]);
            value->push_back(hex[x & 15]);
        }
        return true;
    }
    }
    return true;
}

}  // namespace torvel
