// Interactive lines at a terminal, edited with the BSD line-editing library:
// arrow keys, history kept across runs in the user's configuration folder
// and Tab completion. Scripts and pipes never come here (they read plain
// lines); builds without the library have no line editor.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace torvel {

class LineEditor {
public:
    // What Tab offers: the candidates that start with `word`, given the
    // prompt the line answers and the line before the word (UTF-8).
    using Completer = std::function<std::vector<std::string>(const std::string &prompt, const std::string &before,
                                                             const std::string &word)>;

    // True when this build has the library and both standard input and
    // output are terminals.
    static bool Usable();
    // The history file (created with its folder when missing): under
    // $XDG_CONFIG_HOME, else ~/.config; "" when neither is known.
    static std::string HistoryPath();

    LineEditor(const std::string &historyPath, Completer completer);
    ~LineEditor();   // saves the history
    // One line after `prompt` (UTF-8 for the terminal); false at the end of
    // input (Ctrl-D).
    bool ReadLine(const std::string &prompt, std::string *line);

private:
    std::string historyPath_;
    bool utf8_ = false;   // the editor reads and shows UTF-8 characters
};

}  // namespace torvel
