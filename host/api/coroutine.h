// A coroutine on its own stack, on the one thread there is: the plug-in's
// entry point and each active host command run in one, and the host switches
// to them and back (ucontext on Linux, fibers on Windows).
#pragma once

#include <functional>
#include <memory>

namespace torvel {

class Coroutine {
public:
    explicit Coroutine(std::function<void()> body, size_t stackSize = 1 << 20);
    ~Coroutine();
    Coroutine(const Coroutine &) = delete;
    Coroutine &operator=(const Coroutine &) = delete;

    // Runs the coroutine until it yields or its body returns.
    void Resume();
    // From inside: back to whoever resumed it. (Not "Yield": the Windows
    // headers take that name for a macro.)
    static void Suspend();
    bool Finished() const { return finished_; }
    bool Running() const { return running_; }
    static Coroutine *Current();

    struct Impl;
    static void Trampoline(Coroutine *self);

private:
    std::unique_ptr<Impl> impl_;
    std::function<void()> body_;
    bool finished_ = false;
    bool running_ = false;
    Coroutine *previous_ = nullptr;
};

}  // namespace torvel
