// console.h - where the simulated window system shows its windows and reads
// what the user does with them: the host's command line (sds_printf and
// sds_getstring), or a console of a test's own.
#pragma once

#include <string>

namespace ui {
namespace sim {

class Console {
public:
    virtual ~Console() = default;
    virtual void Print(const std::string &text) = 0;
    // One line of input after the prompt; false when there is none any more
    // (the script ended) or the user cancelled.
    virtual bool ReadLine(const std::string &prompt, std::string *line) = 0;
};

// The console in use; the host's command line unless a test set another.
Console &CurrentConsole();
// Sets the console (null: the host's command line again); returns the one
// set before (null for the host's).
Console *SetConsole(Console *console);

// Writes a window's pixels (a dialog, or one of its controls) as a PNG file.
bool SaveWindowPng(void *window, const std::string &path);

}  // namespace sim
}  // namespace ui
