// A child process of the batch runner: started with its output going to a
// log file, polled, killed when it takes too long.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace torvel {

class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();   // kills a child still running
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // argv[0] is the program; standard output and error go to `logPath`,
    // standard input is empty. False with *error when it cannot start.
    bool Start(const std::vector<std::string> &argv, const std::string &logPath, std::string *error);
    // True once the child has ended: *exitCode its status, *signal the
    // signal (or exception code) that ended it, 0 when it exited.
    bool Ended(int *exitCode, int *signal);
    void Kill();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The path of the running program, for starting it again.
std::string SelfPath(const char *argv0);

}  // namespace torvel
