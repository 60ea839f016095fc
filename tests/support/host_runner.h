// host_runner.h - runs the real torvel host with the real plug-in.
//
// End-to-end tests describe a run (a drawing, the console input, extra
// options), RunHost starts the torvel executable that sits beside the test
// executable in a private temporary folder, waits for it and hands back what
// it produced: exit status, transcript bytes, standard output and error, and
// the drawing saved with --out. The same code starts torvel on Linux
// (posix_spawn) and torvel.exe on Windows or Wine (CreateProcess).
//
// The child runs with TORVEL_STRICT_MEMORY=1, so a double or foreign free by
// the plug-in ends the run with an error instead of passing unnoticed.
#ifndef TOLLEX_TESTS_HOST_RUNNER_H
#define TOLLEX_TESTS_HOST_RUNNER_H

#include <string>
#include <utility>
#include <vector>

namespace tollex_test {

struct HostOptions {
  // Drawing to open: a path, or DXF text written to a file (drawing_dxf wins
  // when both are set). Both empty: the host opens its built-in sample.
  std::string drawing;
  std::string drawing_dxf;

  // Console input, one input per line, given to the host with --script.
  // Lines need no trailing newline on the last one.
  std::string script;
  bool use_script = true;  // false: no --script option at all

  // Bytes for the child's standard input (for "--script -"). Empty: the
  // child reads an empty standard input.
  std::string stdin_text;

  bool save_output = true;   // pass --out <run dir>/out.dxf
  bool transcript = true;    // pass --transcript <run dir>/transcript.txt
  bool load_plugin = true;   // pass --plugin <the plug-in beside the tests>
  std::string plugin;        // another plug-in path instead of the default

  // More options, placed before the drawing (for example "--codepage", "936").
  std::vector<std::string> args;

  // Extra environment for the child, added to the test's own.
  std::vector<std::pair<std::string, std::string>> env;

  // A run that takes longer is killed and reported as timed out.
  int timeout_seconds = 60;
};

struct HostRun {
  int exit_code = -1;         // the child's exit status; -1 when it did not start
  bool started = false;
  bool timed_out = false;
  // Ended by a signal (Linux), an exception code (Windows) or a sanitizer
  // report. A test that expects a refusal checks exit_code != 0 && !crashed.
  bool crashed = false;
  std::string transcript;     // raw bytes of the transcript file
  std::string out;            // standard output
  std::string err;            // standard error
  std::string output_dxf;     // path given to --out (empty when not asked)
  bool output_written = false;
  std::string run_dir;        // the private folder of this run
  std::vector<std::string> command_line;  // program and arguments, for messages

  // The saved drawing's bytes ("" when none was written).
  std::string ReadOutput() const;
  // True when the host ended normally with status 0.
  bool ok() const { return started && !timed_out && !crashed && exit_code == 0; }
  // A readable account of the run for assertion messages.
  std::string Describe() const;
};

HostRun RunHost(const HostOptions& options);

// Paths of the binaries under test. TORVEL_EXE and TOLLEX_PLUGIN in the
// environment override the defaults (the files beside the test executable).
std::string TestExecutableDir();
std::string TorvelPath();
std::string PluginPath();

}  // namespace tollex_test

#endif
