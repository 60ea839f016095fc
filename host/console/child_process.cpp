/*
 * Starts, polls and kills one child process whose standard input is empty and whose standard
 * output and error go to a log. The Windows version uses handles and CreateProcess; the POSIX
 * version uses posix_spawn and waitpid. State holds the running child's process handles or pid and
 * is cleared once the child has been reaped, after which Ended and Kill do nothing with it. Start
 * is called once, then Ended is polled, and the destructor calls Kill.
 */
#include "console/child_process.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace torvel {

#if defined(_WIN32)

struct ChildProcess::State {
    PROCESS_INFORMATION pi{};
    bool running = false;
};

// Quotes one argument for a Windows command line, doubling backslashes only before a quote or
// before the closing quote. For example, `a b\` becomes `"a b\\"`, `x"y` becomes `"x\"y"`, and an
// empty argument becomes `""`.
static std::string Quote(const std::string &arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

bool ChildProcess::Start(const std::vector<std::string> &argv, const std::string &logPath, std::string *error) {
    // Both handles are inheritable and the child is created with inheritance on, so it receives
    // them as its standard handles. The parent's copies are closed right after CreateProcess.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE log = CreateFileA(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    if (log == INVALID_HANDLE_VALUE || nul == INVALID_HANDLE_VALUE) {
        if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
        if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
        *error = "cannot write " + logPath;
        return false;
    }
    std::string line;
    for (const std::string &a : argv) line += (line.empty() ? "" : " ") + Quote(a);
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;
    si.hStdOutput = log;
    si.hStdError = log;
    // CreateProcess does not search PATH for the application name, so argv[0] must be a path, as
    // SelfPath gives.
    BOOL ok = CreateProcessA(argv[0].c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &si, &s_->pi);
    CloseHandle(log);
    CloseHandle(nul);
    if (!ok) {
        *error = "cannot start " + argv[0] + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    s_->running = true;
    return true;
}

bool ChildProcess::Ended(int *exitCode, int *signal) {
    // Once the child has been reaped, Ended returns true without setting *exitCode or *signal.
    if (!s_->running) return true;
    if (WaitForSingleObject(s_->pi.hProcess, 0) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(s_->pi.hProcess, &code);
    CloseHandle(s_->pi.hThread);
    CloseHandle(s_->pi.hProcess);
    s_->running = false;
    // exception codes (0xC0000005 ...) mark a crash
    bool crashed = (code & 0xF0000000u) == 0xC0000000u;
    *exitCode = crashed ? -1 : int(code);
    *signal = crashed ? int(code) : 0;
    return true;
}

void ChildProcess::Kill() {
    if (!s_->running) return;
    // The child is terminated with status 124, then waited on so that its handles can be closed.
    TerminateProcess(s_->pi.hProcess, 124);
    WaitForSingleObject(s_->pi.hProcess, INFINITE);
    CloseHandle(s_->pi.hThread);
    CloseHandle(s_->pi.hProcess);
    s_->running = false;
}

std::string SelfPath(const char *argv0) {
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A result that fills the whole buffer may be cut short, so argv0 is used in that case.
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string(argv0);
}

#else

struct ChildProcess::State {
    pid_t pid = -1;
};

bool ChildProcess::Start(const std::vector<std::string> &argv, const std::string &logPath, std::string *error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 0 reads /dev/null, descriptor 1 is the log (created or truncated,
    // with mode 0644), and descriptor 2 duplicates descriptor 1.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, which is why the message uses
    // strerror(rc).
    int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    s_->pid = pid;
    return true;
}

bool ChildProcess::Ended(int *exitCode, int *signal) {
    if (s_->pid < 0) return true;
    int status = 0;
    pid_t r = waitpid(s_->pid, &status, WNOHANG);
    // With WNOHANG, a result of 0 means the child is still running. A waitpid error is reported as
    // an ended child with status -1, which RunBatch counts as a failure.
    if (r == 0) return false;
    s_->pid = -1;
    if (r < 0) {
        *exitCode = -1;
        *signal = 0;
        return true;
    }
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
}

void ChildProcess::Kill() {
    if (s_->pid < 0) return;
    ::kill(s_->pid, SIGKILL);
    int status = 0;
    waitpid(s_->pid, &status, 0);
    s_->pid = -1;
}

std::string SelfPath(const char *argv0) {
    char buffer[4096];
    // readlink does not add a terminating null, so its count gives the length. /proc/self/exe
    // exists on Linux, and any failure falls back to argv0.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string(argv0);
}

#endif

ChildProcess::ChildProcess() : s_(std::make_unique<State>()) {}

// Killing a child that is still running means a discarded Job leaves no process behind.
ChildProcess::~ChildProcess() { Kill(); }

}  // namespace torvel
