// Message boxes, file and colour choosers, popup menus and the wait cursor of
// the simulated window system: questions go to the console.
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/ui/common.h"
#include "platform/ui/simulated/console.h"

namespace ui {

namespace {
// Strips leading and trailing spaces and tabs, then lowercases each byte; an all-blank input gives
// an empty string, so answers compare without regard to case or padding.
std::string LowerTrimmed(const std::string &s) {
    std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    std::string t = a == std::string::npos ? "" : s.substr(a, b - a + 1);
    for (char &c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
}
}  // namespace

// Prints the caption in brackets ("Message" when it is empty) and then the text. The low four bits
// of style pick the button set, and an OK-only box returns at once without reading any input.
int ShowMessageBox(WindowHandle, const std::string &text, const std::string &caption, unsigned style) {
    sim::Console &console = sim::CurrentConsole();
    console.Print("\n[" + (caption.empty() ? std::string("Message") : caption) + "] " + text);
    unsigned buttons = style & 0xF;
    if (buttons == kMbOk) return kIdOk;
    const char *prompt = buttons == kMbOkCancel ? "\nAnswer (ok/cancel): "
                         : buttons == kMbYesNo  ? "\nAnswer (yes/no): "
                                                : "\nAnswer (yes/no/cancel): ";
    // An unrecognised word, an empty line among them, falls through and the same prompt is asked
    // again.
    for (;;) {
        std::string line;
        // When input ends or is cancelled, a yes/no box answers no, the only set without a cancel
        // result, and the other sets answer cancel.
        if (!console.ReadLine(prompt, &line)) return buttons == kMbYesNo ? kIdNo : kIdCancel;
        std::string a = LowerTrimmed(line);
        if (buttons == kMbOkCancel) {
            if (a == "ok") return kIdOk;
            if (a == "cancel") return kIdCancel;
        } else {
            if (a == "yes") return kIdYes;
            if (a == "no") return kIdNo;
            // Cancel is accepted only with three buttons; on a yes/no box it is ignored and the
            // question repeats.
            if (a == "cancel" && buttons == kMbYesNoCancel) return kIdCancel;
        }
    }
}

namespace {

// The file dialogs as a question on the console: the path typed (Enter: the
// offered name, or cancel when none is offered).
bool AskFilePath(const char *what, const OpenFileOptions &options, std::string *path) {
    sim::Console &console = sim::CurrentConsole();
    std::string line;
    std::string prompt = std::string("\n") + what;
    // Only the filter text before its first '|' is shown, so "Text files|*.txt" appears as "(Text
    // files)".
    if (!options.filter.empty()) prompt += " (" + options.filter.substr(0, options.filter.find('|')) + ")";
    if (!options.defaultFileName.empty()) prompt += " <" + options.defaultFileName + ">";
    if (!console.ReadLine(prompt + ": ", &line)) return false;
    std::size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t");
    // A blank answer takes the default name, or cancels when no default is offered.
    if (a == std::string::npos && options.defaultFileName.empty()) return false;
    std::string chosen = a == std::string::npos ? options.defaultFileName : line.substr(a, b - a + 1);
    std::size_t slash = chosen.find_last_of("/\\");
    // The dot is looked for only after the last slash or backslash, so "dir.v2/name" with default
    // extension "txt" becomes "dir.v2/name.txt".
    std::size_t dot = chosen.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos && !options.defaultExtension.empty()) chosen += "." + options.defaultExtension;
    *path = chosen;
    return true;
}

}  // namespace

bool ShowOpenFileDialog(WindowHandle, const OpenFileOptions &options, std::string *path) {
    return AskFilePath("File to open", options, path);
}

bool ShowSaveFileDialog(WindowHandle, const OpenFileOptions &options, std::string *path) {
    return AskFilePath("File to save", options, path);
}

bool ShowColourDialog(WindowHandle, Colour initial, Colour *chosen) {
    sim::Console &console = sim::CurrentConsole();
    // The initial colour is shown as a hint, but a blank answer cancels rather than accepting it.
    std::string prompt = "\nColour (red,green,blue) <" + std::to_string(RedOf(initial)) + "," +
                         std::to_string(GreenOf(initial)) + "," + std::to_string(BlueOf(initial)) + ">: ";
    for (;;) {
        std::string line;
        if (!console.ReadLine(prompt, &line)) return false;
        std::string a = LowerTrimmed(line);
        if (a.empty() || a == "cancel") return false;
        int rgb[3];
        const char *p = a.c_str();
        bool ok = true;
        // Each number must parse, lie in 0..255 and be followed by a comma (the third by the end
        // of the text). "10,20,30" passes; "300,0,0" or "10,20,30," fails, and the question is
        // asked again.
        for (int i = 0; i < 3 && ok; ++i) {
            char *end = nullptr;
            long v = std::strtol(p, &end, 10);
            ok = end != p && v >= 0 && v <= 255 && (i == 2 ? *end == '\0' : *end == ',');
            rgb[i] = int(v);
            // Steps over the comma after the first two numbers; the loop stops at the first
            // failure, so p is not advanced past a bad number.
            p = end + (i < 2 ? 1 : 0);
        }
        if (ok) {
            *chosen = Rgb(rgb[0], rgb[1], rgb[2]);
            return true;
        }
    }
}

// The wait cursor does nothing on the console: construction and destruction are empty.
WaitCursor::WaitCursor() {}
WaitCursor::~WaitCursor() {}

int PopupMenu::Track(WindowHandle, Point) const {
    sim::Console &console = sim::CurrentConsole();
    std::string text = "\nMenu:";
    // Separators print as "-" and other items as their quoted text, all on one line.
    for (const Item &item : items_) text += item.separator ? " -" : " \"" + item.text + "\"";
    console.Print(text);
    std::string line;
    if (!console.ReadLine("\nMenu choice: ", &line)) return 0;
    std::size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos) return 0;
    std::string rest = line.substr(a);
    // The answer must begin with the word "menu" in any case; anything else, a blank line or no
    // input returns 0, as a dismissed menu.
    if (LowerTrimmed(rest.substr(0, 4)) != "menu") return 0;
    rest = rest.substr(4);
    a = rest.find_first_not_of(" \t");
    std::size_t b = rest.find_last_not_of(" \t");
    std::string choice = a == std::string::npos ? "" : rest.substr(a, b - a + 1);
    for (const Item &item : items_)
        if (!item.separator && LowerTrimmed(item.text) == LowerTrimmed(choice)) return item.id;
    return 0;
}

}  // namespace ui
