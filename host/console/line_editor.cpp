#include "console/line_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifdef TORVEL_LINE_EDITING
#include <editline/readline.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#endif

namespace torvel {

namespace {

constexpr int kHistoryLines = 1000;

#ifdef TORVEL_LINE_EDITING
LineEditor::Completer completer;

bool CharactersAreUtf8() {
    const char *set = nl_langinfo(CODESET);
    return set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

// The editor measures and reads the prompt and the keys as multibyte
// characters of the C library's locale. The console always speaks UTF-8 to
// the terminal, so the characters are taken as UTF-8: the user's locale when
// it is UTF-8, else a UTF-8 locale the system has. Without one, a Chinese
// prompt makes the editor crash and typed Chinese is dropped. Only the
// character type changes: numbers keep the C locale's decimal point.
bool UseUtf8Characters() {
    if (std::setlocale(LC_CTYPE, "") && CharactersAreUtf8()) return true;
    for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"})
        if (std::setlocale(LC_CTYPE, name) && CharactersAreUtf8()) return true;
    std::setlocale(LC_CTYPE, "C");
    return false;
}

// Ctrl-C at a terminal cancels, as Esc does in a CAD host: it must never end
// a session that holds unsaved work. The handler only notes it; the prompt
// being read turns it into a cancel, and a command running meanwhile goes on.
volatile sig_atomic_t interrupted = 0;
struct sigaction outsideAction;   // what SIGINT did before the editor took it

void OnInterrupt(int) { interrupted = 1; }
std::string currentPrompt, lineBefore;
std::vector<std::string> candidates;

char *NextCandidate(const char *text, int state) {
    static size_t index;
    if (state == 0) {
        index = 0;
        candidates = completer ? completer(currentPrompt, lineBefore, text ? text : "") : std::vector<std::string>();
    }
    if (index >= candidates.size()) return nullptr;
    // the library frees what it is given
    return strdup(candidates[index++].c_str());
}

char **Complete(const char *text, int start, int) {
    rl_attempted_completion_over = 1;   // no file names
    lineBefore = rl_line_buffer ? std::string(rl_line_buffer, size_t(std::max(0, start))) : std::string();
    return rl_completion_matches(text, NextCandidate);
}
#endif

}  // namespace

bool LineEditor::Usable() {
#ifdef TORVEL_LINE_EDITING
    return isatty(0) && isatty(1);
#else
    return false;
#endif
}

std::string LineEditor::HistoryPath() {
    std::string base;
    if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
    else if (const char *home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    if (base.empty()) return "";
    std::error_code ec;
    std::filesystem::create_directories(base + "/torvel", ec);
    return base + "/torvel/history";
}

LineEditor::LineEditor(const std::string &historyPath, Completer c) : historyPath_(historyPath) {
#ifdef TORVEL_LINE_EDITING
    utf8_ = UseUtf8Characters();
    completer = std::move(c);
    rl_attempted_completion_function = Complete;
    // a space ends an answer, so it ends the word being completed too
    static char breaks[] = " \t";
    rl_completer_word_break_characters = breaks;
    // a space would end the answer: completion adds none
    rl_completion_append_character = '\0';
    stifle_history(kHistoryLines);
    if (!historyPath_.empty()) read_history(historyPath_.c_str());
    // no SA_RESTART: the terminal read returns, so the prompt sees the cancel
    struct sigaction onInterrupt {};
    onInterrupt.sa_handler = OnInterrupt;
    sigemptyset(&onInterrupt.sa_mask);
    sigaction(SIGINT, &onInterrupt, &outsideAction);
#else
    (void)c;
#endif
}

LineEditor::~LineEditor() {
#ifdef TORVEL_LINE_EDITING
    sigaction(SIGINT, &outsideAction, nullptr);
    if (!historyPath_.empty()) write_history(historyPath_.c_str());
    completer = nullptr;
#endif
}

bool LineEditor::ReadLine(const std::string &prompt, std::string *line) {
#ifdef TORVEL_LINE_EDITING
    currentPrompt = prompt;
    interrupted = 0;
    // where the system has no UTF-8 locale at all, the editor could not
    // measure the prompt's characters: it gets the prompt's ASCII only
    std::string shown = prompt;
    if (!utf8_)
        for (char &ch : shown)
            if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
    char *text = readline(shown.c_str());
    if (interrupted) {
        // whatever was typed on the line is dropped with it
        std::free(text);
        std::fputs("^C\n", stdout);
        std::fflush(stdout);
        *line = "^C";
        return true;
    }
    if (!text) return false;
    *line = text;
    std::free(text);
    // blank lines and repeats of the last one are not worth keeping
    if (!line->empty()) {
        HIST_ENTRY *last = history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
        if (!last || !last->line || *line != last->line) {
            add_history(line->c_str());
            // kept at once: the session may end without unwinding
            if (!historyPath_.empty()) write_history(historyPath_.c_str());
        }
    }
    return true;
#else
    (void)prompt;
    (void)line;
    return false;
#endif
}

}  // namespace torvel
