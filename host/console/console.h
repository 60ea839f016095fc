// The console's command line: input from a terminal or a script file, output
// to the terminal (converted from the host's code page) and to a transcript
// (the raw bytes).
#pragma once

#include <cstdio>
#include <deque>
#include <fstream>
#include <istream>
#include <memory>
#include <string>

#include "api/host.h"

namespace torvel {

class Console : public CommandLine {
public:
    Console(std::istream *input, bool echoInput, int codepage);
    bool ReadLine(std::string *line) override;
    void Write(const std::string &bytes) override;
    void Echo(const std::string &line) override;
    bool OpenTranscript(const std::string &path);
    // Lines to read before the input (posted commands).
    void Push(const std::string &line) { queued_.push_back(line); }
    bool Ended() const { return ended_; }
    long lineNumber = 0;

private:
    std::string ToTerminal(const std::string &bytes) const;
    std::istream *input_;
    bool echoInput_;
    int codepage_;
    std::ofstream transcript_;
    std::deque<std::string> queued_;
    bool ended_ = false;
};

// Code page bytes to UTF-8 for the terminal.
std::string CodepageToUtf8(const std::string &bytes, int codepage);
std::string Utf8ToCodepage(const std::string &text, int codepage);

}  // namespace torvel
