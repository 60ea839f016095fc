/*
 * Switches between coroutines on the one thread. On Windows each coroutine is a fiber, and the
 * thread itself is converted to a fiber once. Elsewhere each is a ucontext running on its own
 * mmap'd stack. Resume saves the caller, marks the coroutine current and switches in; Suspend,
 * called from inside, switches back to that saved caller, and Resume then restores the previous
 * current coroutine, so nested resumes unwind in order. Under AddressSanitizer every switch is
 * announced so it knows which stack is live.
 */
#include "api/coroutine.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <ucontext.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVEL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TORVEL_ASAN 1
#endif
#ifdef TORVEL_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace torvel {

// The coroutine now running, or null when on the thread's own stack; Resume sets it and restores
// the one before.
static Coroutine *current = nullptr;

#if defined(_WIN32)

struct Coroutine::Impl {
    LPVOID fiber = nullptr;
    LPVOID caller = nullptr;
};

static LPVOID MainFiber() {
    static LPVOID main = nullptr;
    if (!main) {
        main = GetCurrentFiber();
        if (!main || main == (LPVOID)0x1E00) main = ConvertThreadToFiber(nullptr);
    }
    return main;
}

static VOID CALLBACK FiberStart(LPVOID param) {
    Coroutine *self = static_cast<Coroutine *>(param);
    Coroutine::Trampoline(self);
}

#else

struct Coroutine::Impl {
    ucontext_t context;
    ucontext_t caller;
    void *stack = nullptr;
    size_t size = 0;
#ifdef TORVEL_ASAN
    void *fakeStack = nullptr;
    const void *callerBottom = nullptr;
    size_t callerSize = 0;
#endif
};

// makecontext passes only int-sized arguments, so the constructor splits the Coroutine pointer
// into two 32-bit halves and they are rejoined here.
static void UcontextStart(unsigned hi, unsigned lo) {
    uintptr_t p = (uintptr_t(hi) << 32) | uintptr_t(lo);
    Coroutine::Trampoline(reinterpret_cast<Coroutine *>(p));
}

#endif

Coroutine::Coroutine(std::function<void()> body, size_t stackSize) : impl_(new Impl), body_(std::move(body)) {
#if defined(_WIN32)
    MainFiber();
    impl_->fiber = CreateFiber(stackSize, FiberStart, this);
    if (!impl_->fiber) {
        std::fprintf(stderr, "torvel: cannot create a fiber\n");
        std::abort();
    }
#else
    impl_->size = stackSize;
    // The stack is anonymous mapped memory, released with munmap in the destructor.
    impl_->stack = mmap(nullptr, stackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (impl_->stack == MAP_FAILED) {
        std::fprintf(stderr, "torvel: cannot allocate a coroutine stack\n");
        std::abort();
    }
    getcontext(&impl_->context);
    impl_->context.uc_stack.ss_sp = impl_->stack;
    impl_->context.uc_stack.ss_size = stackSize;
    impl_->context.uc_link = nullptr;
    uintptr_t p = reinterpret_cast<uintptr_t>(this);
    makecontext(&impl_->context, (void (*)())UcontextStart, 2, unsigned(p >> 32), unsigned(p & 0xffffffffu));
#endif
}

Coroutine::~Coroutine() {
#if defined(_WIN32)
    if (impl_->fiber) DeleteFiber(impl_->fiber);
#else
    if (impl_->stack) munmap(impl_->stack, impl_->size);
#endif
}

Coroutine *Coroutine::Current() { return current; }

void Coroutine::Resume() {
    // Resuming a running coroutine would switch into itself, and a finished one has nothing left
    // to run.
    if (finished_ || running_) return;
    previous_ = current;
    current = this;
    running_ = true;
#if defined(_WIN32)
    impl_->caller = GetCurrentFiber();
    SwitchToFiber(impl_->fiber);
#else
#ifdef TORVEL_ASAN
    void *fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, impl_->stack, impl_->size);
#endif
    swapcontext(&impl_->caller, &impl_->context);
#ifdef TORVEL_ASAN
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
#endif
    running_ = false;
    current = previous_;
}

void Coroutine::Suspend() {
    Coroutine *self = current;
    if (!self) return;
#if defined(_WIN32)
    SwitchToFiber(self->impl_->caller);
#else
#ifdef TORVEL_ASAN
    // The caller's stack bounds were recorded when this coroutine was first entered or last
    // resumed.
    __sanitizer_start_switch_fiber(&self->impl_->fakeStack, self->impl_->callerBottom, self->impl_->callerSize);
#endif
    swapcontext(&self->impl_->context, &self->impl_->caller);
#ifdef TORVEL_ASAN
    __sanitizer_finish_switch_fiber(self->impl_->fakeStack, &self->impl_->callerBottom, &self->impl_->callerSize);
#endif
#endif
}

void Coroutine::Trampoline(Coroutine *self) {
#if !defined(_WIN32) && defined(TORVEL_ASAN)
    // First entry finishes the switch Resume started and records the caller's stack bounds for
    // Suspend.
    __sanitizer_finish_switch_fiber(nullptr, &self->impl_->callerBottom, &self->impl_->callerSize);
#endif
    self->body_();
    // Set before the last switch so Resume never enters again. With a null uc_link, or as a fiber,
    // returning from the entry would end the thread.
    self->finished_ = true;
    // never return from the entry: switch back for good
    for (;;) Coroutine::Suspend();
}

}  // namespace torvel
