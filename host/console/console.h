// The console's command line: input from a terminal or a script file, output
// to the terminal (converted from the host's code page) and to a transcript
// (the raw bytes).
#pragma once

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "api/host.h"
#include "console/script_reader.h"

namespace torvel {

class Console : public CommandLine {
public:
    Console(std::istream *input, bool echoInput, int codepage);
    // False at the end of the input, and for good once it could not be read
    // (InputProblem() says why).
    bool ReadLine(std::string *line) override;
    void Write(const std::string &bytes) override;
    void Echo(const std::string &line) override;
    bool OpenTranscript(const std::string &path);
    // Lines typed at a terminal come from `source` (a line editor), which
    // shows the prompt itself: the last unfinished line written is held
    // back and handed to it (as terminal text).
    using LineSource = std::function<bool(const std::string &prompt, std::string *line)>;
    void ReadThrough(LineSource source) { source_ = std::move(source); }
    // Lines to read before the input (posted commands).
    void Push(const std::string &line) { queued_.push_back(line); }
    bool Ended() const { return ended_; }
    // Reads on after the end of typed input (Ctrl-D at a terminal), for an
    // answer the session still needs; input that could not be read stays ended.
    void Resume();
    long LineNumber() const { return reader_.LineNumber(); }
    // "" unless reading stopped on a line it could not take.
    std::string InputProblem() const { return problem_.empty() ? reader_.Problem() : problem_; }
    // The code page of typed lines that are not UTF-8 (the drawing's).
    void SetLineCodepage(int codepage) { lineCodepage_ = codepage; }
    // A typed line as text of the host's code page: UTF-8, else bytes of
    // the line code page; false (with *problem) when it is neither.
    bool DecodeLine(const std::string &raw, std::string *line, std::string *problem) const;
    // True once a write to the transcript failed (a full disk, /dev/full).
    bool TranscriptFailed() const { return transcriptFailed_; }

private:
    std::string ToTerminal(const std::string &bytes) const;
    void ToTranscript(const std::string &bytes);
    std::istream *input_;
    ScriptReader reader_;
    bool echoInput_;
    int codepage_;
    std::ofstream transcript_;
    std::deque<std::string> queued_;
    bool ended_ = false;
    bool transcriptFailed_ = false;
    std::string problem_;
    int lineCodepage_ = 0;
    bool typedShown_ = false;   // the terminal shows the line just typed
    LineSource source_;
    std::string heldPrompt_;    // terminal text after the last line end, for source_
    bool atLineStart_ = false;  // the terminal's cursor is at the start of an empty line (after Enter)
};

// Terminal text with control bytes shown escaped ("\x1B"), so that names
// and texts from a drawing cannot drive the terminal; line ends and tabs
// stay. `utf8` also escapes the C1 controls (U+0080 to U+009F);
// `carriageReturns` keeps carriage returns (at a terminal they start the
// line again).
std::string EscapeControls(const std::string &text, bool utf8, bool carriageReturns = false);

// Code page bytes to UTF-8 for the terminal.
std::string CodepageToUtf8(const std::string &bytes, int codepage);
std::string Utf8ToCodepage(const std::string &text, int codepage);

}  // namespace torvel
