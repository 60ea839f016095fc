// Lines of console input, from a script file, a pipe or a terminal. A line
// ends at LF, CR LF or a lone CR; a UTF-8 byte-order mark before the first
// line is dropped. A line longer than the cap is refused rather than grown
// without end (a file without line ends, /dev/zero).
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace torvel {

constexpr size_t kMaxScriptLine = size_t(1) << 20;   // as the drawing reader's lines

class ScriptReader {
public:
    enum Status {
        Line,          // *line holds the next line
        End,           // no more input
        TooLong,       // a line longer than the cap; the input is not read further
        OutOfMemory    // the line could not be held; the input is not read further
    };

    explicit ScriptReader(std::istream *in, size_t maxLine = kMaxScriptLine) : in_(in), maxLine_(maxLine) {}
    Status Next(std::string *line);
    // The number of the line last read (or refused).
    long LineNumber() const { return number_; }
    // What went wrong, for a message ("" while all is well).
    std::string Problem() const;

private:
    Status Read(std::string *line);

    std::istream *in_;
    size_t maxLine_;
    long number_ = 0;
    Status stopped_ = Line;   // End, TooLong or OutOfMemory once reading stops
};

}  // namespace torvel
