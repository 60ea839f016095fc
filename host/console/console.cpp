#include "console/console.h"

#include <iostream>

#include "database/text_codec.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace torvel {

#if defined(_WIN32)
static std::string Convert(const std::string &bytes, int from, int to) {
    if (bytes.empty()) return bytes;
    int n = MultiByteToWideChar(UINT(from), 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0) return bytes;
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(UINT(from), 0, bytes.data(), int(bytes.size()), &w[0], n);
    int m = WideCharToMultiByte(UINT(to), 0, w.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0) return bytes;
    std::string out(size_t(m), '\0');
    WideCharToMultiByte(UINT(to), 0, w.data(), n, &out[0], m, nullptr, nullptr);
    return out;
}
std::string CodepageToUtf8(const std::string &bytes, int codepage) { return Convert(bytes, codepage, CP_UTF8); }
std::string Utf8ToCodepage(const std::string &text, int codepage) { return Convert(text, CP_UTF8, codepage); }
#else
static std::string Convert(const std::string &bytes, const std::string &from, const std::string &to) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == (iconv_t)-1) return bytes;
    std::string out;
    std::string in = bytes;
    char *ip = &in[0];
    size_t il = in.size();
    char buf[1024];
    while (il > 0) {
        char *op = buf;
        size_t ol = sizeof buf;
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        out.append(buf, size_t(op - buf));
        if (r == (size_t)-1 && errno != E2BIG) {
            // an invalid byte: show it as '?' and go on
            out.push_back('?');
            ++ip;
            --il;
        }
    }
    iconv_close(cd);
    return out;
}
std::string CodepageToUtf8(const std::string &bytes, int codepage) {
    return Convert(bytes, "CP" + std::to_string(codepage), "UTF-8");
}
std::string Utf8ToCodepage(const std::string &text, int codepage) {
    return Convert(text, "UTF-8", "CP" + std::to_string(codepage));
}
#endif

Console::Console(std::istream *input, bool echoInput, int codepage)
    : input_(input), reader_(input), echoInput_(echoInput), codepage_(codepage) {}

std::string EscapeControls(const std::string &text, bool utf8, bool carriageReturns) {
    static const char kHex[] = "0123456789ABCDEF";
    auto escape = [&](std::string *out, unsigned char c) {
        out->append("\\x");
        out->push_back(kHex[c >> 4]);
        out->push_back(kHex[c & 15]);
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\t' && !(carriageReturns && c == '\r')) || c == 0x7F) {
            escape(&out, c);
        } else if (utf8 && c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            escape(&out, static_cast<unsigned char>(text[++i]));
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

bool Console::OpenTranscript(const std::string &path) {
    transcript_.open(path, std::ios::binary | std::ios::trunc);
    return transcript_.good();
}

void Console::ToTranscript(const std::string &bytes) {
    if (!transcript_.is_open() || transcriptFailed_) return;
    transcript_.write(bytes.data(), std::streamsize(bytes.size()));
    transcript_.flush();
    if (!transcript_.good()) transcriptFailed_ = true;
}

std::string Console::ToTerminal(const std::string &bytes) const {
    bool ascii = true;
    for (unsigned char c : bytes)
        if (c >= 0x80) { ascii = false; break; }
    // at a terminal a carriage return starts its line again
    return EscapeControls(ascii ? bytes : CodepageToUtf8(bytes, codepage_), !ascii, bool(source_));
}

// Each line keeps what follows its last carriage return: the text before it
// would be written over, as a progress count is by the prompt after it.
static std::string StartLinesAgain(const std::string &text) {
    if (text.find('\r') == std::string::npos) return text;
    std::string out;
    size_t from = 0;
    for (;;) {
        size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        size_t cr = line.find_last_of('\r');
        out += cr == std::string::npos ? line : line.substr(cr + 1);
        if (end == std::string::npos) break;
        out += '\n';
        from = end + 1;
    }
    return out;
}

void Console::Resume() {
    if (!InputProblem().empty()) return;
    ended_ = false;
    if (input_) input_->clear();
    if (input_ == &std::cin) std::clearerr(stdin);   // stdio keeps the end of a terminal's input too
}

bool Console::ReadLine(std::string *line) {
    if (!queued_.empty()) {
        *line = queued_.front();
        queued_.pop_front();
        return true;
    }
    if (ended_ || (!input_ && !source_)) return false;
    for (;;) {
        std::string raw;
        if (source_) {
            std::string prompt;
            prompt.swap(heldPrompt_);
            if (!source_(prompt, &raw)) {
                ended_ = true;
                return false;
            }
            atLineStart_ = true;
        } else if (reader_.Next(&raw) != ScriptReader::Line) {
            ended_ = true;
            return false;
        }
        // typed text arrives as UTF-8 (or as bytes of the drawing's code
        // page); the drawing and the plug-in speak the host's code page
        std::string problem;
        if (DecodeLine(raw, line, &problem)) {
            typedShown_ = !echoInput_;
            return true;
        }
        problem = "line " + std::to_string(reader_.LineNumber()) + " " + problem;
        if (echoInput_) {
            // a script stops there: the line cannot be run as it was meant
            problem_ = problem;
            ended_ = true;
            return false;
        }
        Write("\nThe " + problem + "; type it again.");
    }
}

static bool HasBadBytes(const std::u32string &chars) {
    for (char32_t c : chars)
        if (c >= 0xDC80 && c <= 0xDCFF) return true;
    return false;
}

bool Console::DecodeLine(const std::string &raw, std::string *line, std::string *problem) const {
    bool ascii = true;
    for (unsigned char c : raw)
        if (c >= 0x80) { ascii = false; break; }
    if (ascii) {
        *line = raw;
        return true;
    }
    std::u32string chars = TextToUnicode(raw, kUtf8Codepage);
    if (HasBadBytes(chars)) {
        int cp = lineCodepage_ && lineCodepage_ != kUtf8Codepage ? lineCodepage_ : codepage_;
        chars = TextToUnicode(raw, cp);
        if (HasBadBytes(chars)) {
            *problem = "is neither UTF-8 nor code page " + std::to_string(cp) + " text";
            return false;
        }
        if (cp == codepage_) {
            *line = raw;
            return true;
        }
    }
    *line = UnicodeToText(chars, codepage_);
    return true;
}

void Console::Write(const std::string &bytes) {
    ToTranscript(bytes);
    std::string t = ToTerminal(bytes);
    if (source_) {
        // the Enter that ended a typed line already began a new one: the line
        // end that opens the next prompt or message is not shown twice
        if (atLineStart_ && !t.empty()) {
            if (t[0] == '\n') t.erase(0, 1);
            atLineStart_ = false;
        }
        // the line editor shows the unfinished last line as its prompt
        t = StartLinesAgain(heldPrompt_ + t);
        size_t end = t.rfind('\n');
        heldPrompt_ = end == std::string::npos ? t : t.substr(end + 1);
        t = end == std::string::npos ? std::string() : t.substr(0, end + 1);
    }
    std::fwrite(t.data(), 1, t.size(), stdout);
    std::fflush(stdout);
}

void Console::Echo(const std::string &line) {
    ToTranscript(line);
    // at a terminal the first answer of a line is on the screen as typed;
    // answers taken from the rest of the line are shown after their prompts
    bool shown = typedShown_;
    typedShown_ = false;
    if (echoInput_ || !shown) {
        std::string t = ToTerminal(line);
        if (source_) {
            if (!t.empty()) atLineStart_ = false;
            heldPrompt_ = StartLinesAgain(heldPrompt_ + t);
            return;
        }
        std::fwrite(t.data(), 1, t.size(), stdout);
        std::fflush(stdout);
    }
}

}  // namespace torvel
