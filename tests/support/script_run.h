// script_run.h - what the end-to-end tests of the plug-in's commands share:
// searching a transcript, filling a message's printf arguments, and a run of
// the console host with the plug-in whose saved drawing is read back.
#ifndef TOLLEX_TESTS_SCRIPT_RUN_H
#define TOLLEX_TESTS_SCRIPT_RUN_H

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "database/database.h"
#include "dxf/dxf_reader.h"
#include "support/host_runner.h"

namespace tollex_test {

// A message with its printf arguments filled in.
template <class... Args>
std::string Msg(const char *format, Args... args) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}
inline std::string Msg(const char *text) { return text; }

inline int Count(const std::string &hay, const std::string &needle) {
    int n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

inline bool Has(const std::string &hay, const std::string &needle) { return hay.find(needle) != std::string::npos; }

// A run of the console host with the plug-in, and the drawing it saved (null
// when the run failed or saved nothing).
struct ScriptRun {
    HostRun host;
    std::unique_ptr<torvel::Database> db;

    const std::string &transcript() const { return host.transcript; }
};

// Runs the host on `drawing` (DXF text; the built-in sample when empty) with
// the script and reads back the saved drawing into `run`.
inline void RunPluginScript(const std::string &drawing, const std::string &script, ScriptRun *run) {
    HostOptions options;
    options.drawing_dxf = drawing;
    options.script = script;
    run->host = RunHost(options);
    if (run->host.ok() && run->host.output_written) {
        std::string error;
        run->db = torvel::LoadDxfFile(run->host.output_dxf, &error);
    }
}

}  // namespace tollex_test

// Asserts that the run ended cleanly and the saved drawing was read back.
#define ASSERT_RAN(run) ASSERT_TRUE((run).host.ok() && (run).db) << (run).host.Describe()

#endif
