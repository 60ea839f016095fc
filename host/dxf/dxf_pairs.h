// The group pairs of a drawing-exchange file, ASCII or binary: each pair is a
// group code and its value as text (binary values are turned into the text
// the ASCII form would hold), with where it stands in the file.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace torvel {

class PairSource {
public:
    explicit PairSource(std::istream &in);

    // The next pair; false at the end of the input or on an error (then
    // error() is set). `where` is the line of the code (ASCII) or the byte
    // offset of the pair (binary).
    bool Next(int *code, std::string *value, size_t *where);

    bool binary() const { return binary_; }
    const std::string &error() const { return error_; }
    // "line 12" or "byte 3405": how a place in this file is named.
    std::string Place(size_t where) const;
    // The place just after what was read (for an unexpected end).
    size_t Here() const { return binary_ ? consumed_ : line_; }

private:
    bool Fail(size_t where, const std::string &msg);
    size_t Ensure(size_t n);   // bytes available from the read position, at least n unless the input ends
    void Skip(size_t n) { pos_ += n; consumed_ += n; }
    bool NextLine(std::string *line);
    bool NextText(int *code, std::string *value, size_t *where);
    bool NextBinary(int *code, std::string *value, size_t *where);
    bool ReadBytes(void *out, size_t n);
    bool ReadCString(std::string *s);

    std::istream &in_;
    std::vector<char> buf_;
    size_t pos_ = 0, len_ = 0, consumed_ = 0;
    bool ended_ = false;
    bool started_ = false, binary_ = false, wideCodes_ = false;
    bool skipLF_ = false;
    size_t line_ = 0;
    std::string codeLine_;   // kept between pairs: no allocation per line
    std::string error_;
};

}  // namespace torvel
