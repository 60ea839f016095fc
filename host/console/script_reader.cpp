/*
 * Reads byte by byte from the stream's buffer, so the cap is checked before a line can grow past
 * it. The first status other than Line is kept for good: once input ends, a line is too long or a
 * line cannot be held, every later call returns that status without reading. Problem turns that
 * status and the line count into a message.
 */
#include "console/script_reader.h"

#include <new>
#include <streambuf>

namespace torvel {

ScriptReader::Status ScriptReader::Next(std::string *line) {
    line->clear();
    // A null stream reads as End.
    if (stopped_ != Line || !in_) return stopped_ == Line ? End : stopped_;
    try {
        Status s = Read(line);
        if (s != Line) stopped_ = s;
        return s;
    } catch (const std::bad_alloc &) {
        // never taken for the end of the input: the rest would be lost unseen
        line->clear();
        line->shrink_to_fit();
        stopped_ = OutOfMemory;
        return OutOfMemory;
    }
}

ScriptReader::Status ScriptReader::Read(std::string *line) {
    std::streambuf *buf = in_->rdbuf();
    if (!buf) return End;
    using Traits = std::streambuf::traits_type;
    bool any = false;
    for (;;) {
        Traits::int_type c = buf->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            if (!any) return End;
            break;
        }
        any = true;
        char ch = Traits::to_char_type(c);
        if (ch == '\n') break;
        if (ch == '\r') {
            // CR LF is one line end, a lone CR another
            if (Traits::eq_int_type(buf->sgetc(), Traits::to_int_type('\n'))) buf->sbumpc();
            break;
        }
        // A line of exactly maxLine_ bytes still passes; the next byte refuses it, leaves the rest
        // of the line unread, and the refused line still counts.
        if (line->size() >= maxLine_) {
            ++number_;
            line->clear();
            return TooLong;
        }
        line->push_back(ch);
    }
    ++number_;
    if (number_ == 1 && line->compare(0, 3, "\xEF\xBB\xBF") == 0) line->erase(0, 3);
    return Line;
}

std::string ScriptReader::Problem() const {
    switch (stopped_) {
    case TooLong:
        return "line " + std::to_string(number_) + " is longer than " + std::to_string(maxLine_) + " bytes";
    case OutOfMemory:
        // number_ rises only after a whole line, so the line that failed is one past it.
        return "line " + std::to_string(number_ + 1) + " cannot be read: out of memory";
    default:
        return "";
    }
}

}  // namespace torvel
