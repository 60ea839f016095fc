/*
 * Starts the torvel host as a child process for the end-to-end tests and collects what it left
 * behind. RunHost turns HostOptions into an argument list and writes the script, standard input
 * and drawing into a fresh run folder. It then hands argv and the extra environment to RunChild,
 * which has one Windows body (CreateProcess) and one POSIX body (posix_spawn). RunChild sends the
 * three standard streams to files in that folder, waits up to the timeout, kills the child on
 * expiry and reports the outcome in a ChildResult. RunHost reads the files back into a HostRun and
 * marks a sanitizer report on stderr as a crash.
 */
#include "support/host_runner.h"

#include "support/test_paths.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
// The POSIX BuildEnvironment copies the parent's variables from this array.
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace tollex_test {
namespace {

#ifdef _WIN32
// File names looked for beside the test executable when no environment variable overrides them.
const char* const kTorvelName = "torvel.exe";
const char* const kPluginName = "Tollex.dll";
#else
const char* const kTorvelName = "torvel";
const char* const kPluginName = "libTollex.so";
#endif

// An unset variable and a variable set to the empty string both give the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

struct ChildResult {
  bool started = false;
  bool timed_out = false;
  // Set by a signal the runner did not send itself, or by a Windows exception code; RunHost also
  // sets it for a sanitizer report.
  bool crashed = false;
  // Stays -1 when the child never started.
  int exit_code = -1;
  std::string error;  // why it did not start
};

#ifdef _WIN32

// Quotes one argument so that the child's CommandLineToArgvW / CRT parser
// gives back exactly the original string.
std::string QuoteArgument(const std::string& arg) {
  // An argument without blanks or quotes passes as it is; an empty one must be quoted as "" or the
  // child would not see it at all.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  // Backslashes count only before a quote. Before a quote they are doubled plus one, at the end
  // doubled because the closing quote follows, and elsewhere kept. For example a\"b becomes
  // "a\\\"b", which parses back to a\"b.
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == '\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      quoted.append(backslashes * 2, '\\');
      break;
    }
    if (arg[i] == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
      quoted += '"';
    } else {
      quoted.append(backslashes, '\\');
      quoted += arg[i];
    }
  }
  quoted += '"';
  return quoted;
}

// bInheritHandle lets CreateProcess pass the handle to the child. Writing creates or truncates the
// file; reading needs an existing file, so RunHost writes stdin.txt first.
HANDLE OpenInheritable(const std::string& path, bool for_writing) {
  SECURITY_ATTRIBUTES sa;
  std::memset(&sa, 0, sizeof sa);
  sa.nLength = sizeof sa;
  sa.bInheritHandle = TRUE;
  return CreateFileA(path.c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The parent's environment block plus the given variables (which replace
// variables of the same name, compared without case as Windows does).
std::string BuildEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> entries;
  // The block is a run of NUL-terminated strings ended by an empty one, which stops the loop.
  if (LPCH block = GetEnvironmentStringsA()) {
    for (const char* p = block; *p; p += std::strlen(p) + 1) entries.emplace_back(p);
    FreeEnvironmentStringsA(block);
  }
  for (const auto& kv : extra) {
    std::string prefix = kv.first + "=";
    for (auto it = entries.begin(); it != entries.end();) {
      // The prefix includes '=', so replacing PATH leaves PATHEXT alone.
      if (it->size() >= prefix.size() && _strnicmp(it->c_str(), prefix.c_str(), prefix.size()) == 0)
        it = entries.erase(it);
      else
        ++it;
    }
    // Appended after the removal, so a later pair with the same name replaces an earlier one.
    entries.push_back(prefix + kv.second);
  }
  std::string env;
  for (const auto& e : entries) {
    env += e;
    env += '\0';
  }
  // The extra NUL ends the block, as CreateProcessA requires.
  env += '\0';
  return env;
}

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::pair<std::string, std::string>>& env,
                     const std::string& stdin_path, const std::string& stdout_path,
                     const std::string& stderr_path, int timeout_seconds) {
  ChildResult result;
  std::string command_line;
  for (const auto& arg : argv) {
    if (!command_line.empty()) command_line += ' ';
    command_line += QuoteArgument(arg);
  }
  HANDLE in = OpenInheritable(stdin_path, false);
  HANDLE out = OpenInheritable(stdout_path, true);
  HANDLE err = OpenInheritable(stderr_path, true);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    result.error = "cannot open the redirection files";
    // Closes whichever of the three files did open.
    for (HANDLE h : {in, out, err})
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return result;
  }
  STARTUPINFOA si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi;
  std::memset(&pi, 0, sizeof pi);
  std::string environment = BuildEnvironment(env);
  // CreateProcessA may write into its command-line argument, so it gets a writable copy.
  std::vector<char> mutable_command(command_line.begin(), command_line.end());
  mutable_command.push_back('\0');
  // The child inherits this error mode: on Windows a crash ends it with its
  // exception code instead of showing a dialog. (Wine does not look at the
  // error mode; the test's Wine prefix is set up not to show crash dialogs.)
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // argv[0] as the application name means no search path is used; inheriting handles is what
  // passes the three redirected streams.
  BOOL created = CreateProcessA(argv[0].c_str(), mutable_command.data(), nullptr, nullptr, TRUE,
                                CREATE_NO_WINDOW, environment.data(), nullptr, &si, &pi);
  // The parent's copies are closed once the child holds its own.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!created) {
    result.error = "CreateProcess failed with error " + std::to_string(GetLastError());
    return result;
  }
  result.started = true;
  // A run that is still going at the timeout is ended with status 124. The second wait lets the
  // exit code be read afterwards.
  DWORD wait = WaitForSingleObject(pi.hProcess, static_cast<DWORD>(timeout_seconds) * 1000u);
  if (wait != WAIT_OBJECT_0) {
    result.timed_out = true;
    TerminateProcess(pi.hProcess, 124);
    WaitForSingleObject(pi.hProcess, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  result.exit_code = static_cast<int>(code);
  // Exception codes (access violation 0xC0000005, stack overflow, abort's 3
  // is an ordinary status) mark a crash.
  if ((code & 0xF0000000u) == 0xC0000000u) result.crashed = true;
  return result;
}

#else  // POSIX

std::vector<std::string> BuildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& extra) {
  // Names are compared with case here, unlike on Windows; the result is a list of NAME=value
  // strings.
  std::vector<std::string> entries;
  for (char** e = environ; e && *e; ++e) entries.emplace_back(*e);
  for (const auto& kv : extra) {
    std::string prefix = kv.first + "=";
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->compare(0, prefix.size(), prefix) == 0)
        it = entries.erase(it);
      else
        ++it;
    }
    entries.push_back(prefix + kv.second);
  }
  return entries;
}

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::pair<std::string, std::string>>& env,
                     const std::string& stdin_path, const std::string& stdout_path,
                     const std::string& stderr_path, int timeout_seconds) {
  ChildResult result;
  std::vector<std::string> env_strings = BuildEnvironment(env);
  std::vector<char*> envp;
  // The pointers point into env_strings and arg_strings, which must live until posix_spawn
  // returns.
  for (auto& e : env_strings) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings = argv;
  std::vector<char*> args;
  for (auto& a : arg_strings) args.push_back(&a[0]);
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child opens descriptors 0, 1 and 2 before exec; the output files are created or truncated
  // with mode 0644.
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child gets its own process group so that a timeout kills whatever
  // it may have started too.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id, so kill(-pid) below reaches everything it started.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  // posix_spawn does not search PATH, and it returns the error number instead of setting errno.
  int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    result.error = std::string("posix_spawn failed: ") + std::strerror(rc);
    return result;
  }
  result.started = true;

  // Polls with a growing pause: 200 µs doubles to 400, 800 and so on up to 25.6 ms, where doubling
  // stops because 25.6 ms is not below 20 ms.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  auto pause = std::chrono::microseconds(200);
  int status = 0;
  for (;;) {
    // With WNOHANG a child that is still running gives 0.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      result.error = std::string("waitpid failed: ") + std::strerror(errno);
      // The result keeps started true with exit_code -1.
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      // Kills the group, then the child itself. The blocking wait reaps it so that status holds
      // the signal.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(20)) pause *= 2;
  }
  // A normal exit keeps its status; a signal gives 128 plus its number, as a shell does. SIGSEGV
  // gives 139 and counts as a crash, while the runner's own SIGKILL gives 137 and does not.
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.crashed = !result.timed_out;
    result.exit_code = 128 + WTERMSIG(status);
  }
  return result;
}

#endif

// A sanitizer that finds a fault in the child ends it with an ordinary
// non-zero status; its report tells the crash apart from a clean refusal.
bool HasSanitizerReport(const std::string& err) {
  static const char* const kMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                       "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer"};
  for (const char* mark : kMarks)
    if (err.find(mark) != std::string::npos) return true;
  return false;
}

// Keeps the last max_bytes and marks the cut; a 2500-byte text with a limit of 2000 keeps its
// final 2000 bytes after "...".
std::string Tail(const std::string& text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  return "..." + text.substr(text.size() - max_bytes);
}

}  // namespace

std::string TestExecutableDir() {
#ifdef _WIN32
  // GetModuleFileNameA fills the whole buffer when the path is longer, so the buffer is doubled
  // and the call repeated; a failure gives ".".
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return ".";
    if (n < buffer.size()) return fs::path(std::string(buffer.data(), n)).parent_path().string();
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  // Reads the /proc link to this executable; a failure, for example where there is no /proc, gives
  // ".".
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return self.parent_path().string();
#endif
}

std::string TorvelPath() {
  return EnvOr("TORVEL_EXE", JoinPath(TestExecutableDir(), kTorvelName));
}

std::string PluginPath() {
  return EnvOr("TOLLEX_PLUGIN", JoinPath(TestExecutableDir(), kPluginName));
}

std::string HostRun::ReadOutput() const {
  return output_written ? ReadFileBytes(output_dxf) : std::string();
}

std::string HostRun::Describe() const {
  std::ostringstream text;
  text << "torvel run:";
  for (const auto& arg : command_line) text << ' ' << arg;
  text << "\n  started=" << started << " exit=" << exit_code << " timed_out=" << timed_out
       << " crashed=" << crashed << " output_written=" << output_written;
  text << "\n  stderr: " << Tail(err, 2000);
  text << "\n  stdout: " << Tail(out, 2000);
  text << "\n  transcript (last bytes): " << Tail(transcript, 3000);
  return text.str();
}

HostRun RunHost(const HostOptions& options) {
  HostRun run;
  // Each run gets its own temporary folder, so runs never share script, output or transcript
  // files.
  run.run_dir = MakeTempDir("run");

  std::vector<std::string> argv;
  argv.push_back(TorvelPath());
  if (options.load_plugin) {
    argv.push_back("--plugin");
    // An empty plugin field means the default plug-in beside the tests.
    argv.push_back(options.plugin.empty() ? PluginPath() : options.plugin);
  }
  if (options.use_script) {
    std::string script_path = JoinPath(run.run_dir, "input.scr");
    WriteFileBytes(script_path, options.script);
    argv.push_back("--script");
    argv.push_back(script_path);
  }
  std::string transcript_path;
  if (options.transcript) {
    transcript_path = JoinPath(run.run_dir, "transcript.txt");
    argv.push_back("--transcript");
    argv.push_back(transcript_path);
  }
  if (options.save_output) {
    run.output_dxf = JoinPath(run.run_dir, "out.dxf");
    argv.push_back("--out");
    argv.push_back(run.output_dxf);
  }
  // The caller's options come after the fixed ones and before the drawing path.
  for (const auto& arg : options.args) argv.push_back(arg);
  // TOLLEX_TEST_PICTURES=DIR: every run that saves its drawing also draws it
  // as DIR/NNNN.png, listed with its script's first line in DIR/index.txt
  std::string pictures = EnvOr("TOLLEX_TEST_PICTURES", "");
  if (!pictures.empty() && options.save_output) {
    // The counter lives for the whole test process, so pictures are numbered 0001.png, 0002.png
    // and so on across runs. index.txt is read and rewritten with one more line each time.
    static int counter = 0;
    char name[32];
    std::snprintf(name, sizeof name, "%04d.png", ++counter);
    argv.push_back("--png");
    argv.push_back(JoinPath(pictures, name));
    // Without a newline, find gives npos and the whole script becomes the index line.
    std::string first = options.script.substr(0, options.script.find('\n'));
    std::string index = ReadFileBytes(JoinPath(pictures, "index.txt"));
    WriteFileBytes(JoinPath(pictures, "index.txt"), index + name + "  " + first + "\n");
  }
  // drawing_dxf is checked first, so it wins when both are set.
  if (!options.drawing_dxf.empty()) {
    std::string drawing_path = JoinPath(run.run_dir, "drawing.dxf");
    WriteFileBytes(drawing_path, options.drawing_dxf);
    argv.push_back(drawing_path);
  } else if (!options.drawing.empty()) {
    argv.push_back(options.drawing);
  }
  run.command_line = argv;

  std::string stdin_path = JoinPath(run.run_dir, "stdin.txt");
  std::string stdout_path = JoinPath(run.run_dir, "stdout.txt");
  std::string stderr_path = JoinPath(run.run_dir, "stderr.txt");
  // Always written, even when empty, because the Windows path opens it as an existing file.
  WriteFileBytes(stdin_path, options.stdin_text);

  std::vector<std::pair<std::string, std::string>> env;
  // Placed first so that an entry of the same name in options.env replaces it when the environment
  // is built.
  env.emplace_back("TORVEL_STRICT_MEMORY", "1");
  for (const auto& kv : options.env) env.push_back(kv);

  ChildResult child =
      RunChild(argv, env, stdin_path, stdout_path, stderr_path, options.timeout_seconds);
  run.started = child.started;
  run.timed_out = child.timed_out;
  run.crashed = child.crashed;
  run.exit_code = child.exit_code;
  run.out = ReadFileBytes(stdout_path);
  run.err = ReadFileBytes(stderr_path);
  // A sanitizer ends the child with an ordinary status, so only its report marks the crash.
  if (HasSanitizerReport(run.err)) run.crashed = true;
  if (!child.error.empty()) run.err += "\n[host runner] " + child.error;
  if (child.timed_out)
    run.err += "\n[host runner] killed after " + std::to_string(options.timeout_seconds) + " s";
  if (!transcript_path.empty()) run.transcript = ReadFileBytes(transcript_path);
  // Requires both the request and the file, so a run that asked for output but saved nothing
  // reports false.
  run.output_written = options.save_output && FileExists(run.output_dxf);
  return run;
}

}  // namespace tollex_test
