// Progress on standard error while a drawing loads or saves, or a batch
// runs: a bar redrawn in place, shown only at a terminal and only once the
// work has taken longer than about a second; scripts and pipes see nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "database/database.h"

namespace torvel {

bool StderrIsTerminal();
bool StdinIsTerminal();

class ProgressBar {
public:
    // `terminal` false shows nothing at all; `delay` is how long the work
    // runs before the bar appears.
    ProgressBar(std::string label, bool terminal, std::FILE *out = stderr,
                std::chrono::milliseconds delay = std::chrono::milliseconds(1000));
    ~ProgressBar();   // clears the bar
    // `fraction` 0..1 (negative: unknown); `detail` follows the bar.
    void Show(double fraction, const std::string &detail);
    bool Shown() const { return shown_; }

private:
    std::string label_;
    bool terminal_;
    std::FILE *out_;
    std::chrono::steady_clock::time_point start_, last_;
    std::chrono::milliseconds delay_;
    bool shown_ = false;
};

// "12.3 MB", "512 KB", "800 bytes"
std::string ByteCount(uint64_t bytes);

// Loading and saving a drawing file with progress (bytes and objects).
std::unique_ptr<Database> LoadDrawingWithProgress(const std::string &path, std::string *error,
                                                  std::vector<std::string> *warnings);
bool SaveDrawingWithProgress(const Database &db, const std::string &path, std::string *error);

}  // namespace torvel
