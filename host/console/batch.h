// torvel --batch SCRIPT --out-dir DIR [-j N] [--timeout SECONDS] DRAWING...
// One script run on many drawings, each in its own torvel process, so that
// a drawing that crashes or hangs costs only its own result. Each run reads
// its drawing and saves only into DIR (a SAVE in the script too), so the
// originals are never written; a drawing whose run failed leaves only its
// log behind.
#pragma once

#include <string>
#include <vector>

namespace torvel {

struct BatchOptions {
    std::string self;              // this program
    std::string script, outDir;
    std::vector<std::string> drawings;
    std::vector<std::string> passOn;   // options every run gets (--plugin, --codepage)
    int jobs = 0;                  // 0: the number of cores
    double timeoutSeconds = 0;     // 0: none
};

// Runs the batch, prints the outcome table; the process's exit status
// (0 when every drawing was saved).
int RunBatch(const BatchOptions &options);

}  // namespace torvel
