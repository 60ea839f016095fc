// Runs another program from a benchmark (the console host on a drawing).
#pragma once

#if !defined(_WIN32)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char **environ;

namespace bench {

// Runs `args` (the program first) to its end with its output thrown away;
// true when it exited with 0. `usage`, when given, gets what it used.
inline bool RunProgram(std::vector<std::string> args, rusage *usage = nullptr) {
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01 /* O_WRONLY */, 0);
    pid_t pid;
    int status = 0;
    rusage used{};
    bool ran = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
               wait4(pid, &status, 0, &used) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (usage) *usage = used;
    return ran;
}

}  // namespace bench
#endif
