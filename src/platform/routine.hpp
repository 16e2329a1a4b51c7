#pragma once
// Timed routines: a component's routine that runs in stages separated by waits in game seconds.
// Written as a coroutine returning Routine:
//
//   Routine NeironScript::StartSummator() { ...; co_await wait(AnswerTime); ... }
//   startRoutine(kStartSummator, StartSummator());
//
// The first stage runs inside the start call; `co_await wait(t)` resumes at the first frame update
// at or after t seconds of game time from the moment of the wait; a wait of 0 resumes at the next
// frame update. This is the only header that includes <coroutine>.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace nw {

class Routine {
  public:
    struct promise_type {
        std::uint32_t record = 0;  // the scheduler's record while the routine is started

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }

        // Frames come from a free list by size class: routines start thousands of times per
        // physics step in a large network.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_{};
};

// For memory accounting: bytes of the slabs that routine frames are carved from (taken from the
// large blocks), and how many of them have been carved into frames so far (in use or free).
struct RoutineFrameBytes {
    std::size_t slabs = 0, carved = 0;
};
RoutineFrameBytes routineFrameBytes();

struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) {
    return WaitSeconds{seconds};
}

}  // namespace nw
