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
#include <type_traits>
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

// Steps taken a wait apart, without resuming the routine in between:
//
//   co_await paced<&NeironScript::chargeSample>(this, 16);   or   paced<&..., 16>(this)
//
// does what `for (i = 0; i < 16; ++i) co_await wait(this->chargeSample(i));` does: the first
// step runs at once, each one's result is the wait before the next, and the routine goes on
// after the last step's wait. A step is resumed exactly where that loop's stage would be (the
// same pass, the same place in its order), and a stop between steps ends the loop just as it
// ends a wait. But the pass calls the step itself, a plain function of `object`, instead of
// resuming the routine: a step touches the routine's record and what the step reads, never the
// routine's frame, which a short wait would otherwise bring in every time. Where the loop is
// rides in its waits when `object` is the routine's own component and the count is fixed in
// the code; otherwise the scheduler keeps a note of it beside the records, one more line for
// each step. `object` outlives the loop (the routine's own component, or a local of the
// routine). `Step` is a member `float (T::*)(std::uint32_t)` or a function
// `float (*)(T*, std::uint32_t)`.
//
// Ahead of a step the pass asks for the first 64 bytes of `object`, where a step should find
// its own fields, and lets the owner's pool ask for the rest with stage kPacedStepAhead (see
// PoolBase::routineAhead) instead of its stages 0 and 1.
inline constexpr int kPacedStepAhead = 2;
namespace detail {
using PacedStep = float (*)(void* object, std::uint32_t step);
// A process-wide number for each kind of step, given out on first use: the scheduler keeps
// the number, not the pointer, so that its note of a loop stays small. A loop whose count is
// fixed in the code has a number of its own that also stands for the count (0: a count given
// at each loop; a loop of no steps never reaches the scheduler).
std::uint16_t pacedStepId(PacedStep step, std::uint16_t fixedCount);
template <auto Step, class T>
float callPacedStep(void* object, std::uint32_t step) {
    if constexpr (std::is_member_function_pointer_v<decltype(Step)>)
        return (static_cast<T*>(object)->*Step)(step);
    else
        return Step(static_cast<T*>(object), step);
}
}  // namespace detail

struct PacedSteps {
    void* object = nullptr;
    std::uint16_t step = 0;
    std::uint16_t count = 0;
    bool await_ready() const noexcept { return count == 0; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

namespace detail {
template <auto Step, class T, std::uint16_t FixedCount = 0>
std::uint16_t pacedStepIdOf() {
    static const std::uint16_t id = pacedStepId(&callPacedStep<Step, T>, FixedCount);
    return id;
}
}  // namespace detail

template <auto Step, class T>
PacedSteps paced(T* object, std::uint16_t count) {
    return PacedSteps{object, detail::pacedStepIdOf<Step, T>(), count};
}

// The same with a count fixed in the code: the awaiter is kept in the routine's frame while the
// steps run, and this one is only the object's pointer, so that a routine written as a loop of
// waits keeps its frame's size.
template <auto Step, std::uint16_t Count, class T>
struct PacedStepsOf {
    T* object;
    bool await_ready() const noexcept { return Count == 0; }
    void await_suspend(Routine::Handle h) const {
        PacedSteps{object, detail::pacedStepIdOf<Step, T, Count>(), Count}.await_suspend(h);
    }
    void await_resume() const noexcept {}
};

template <auto Step, std::uint16_t Count, class T>
PacedStepsOf<Step, Count, T> paced(T* object) {
    return {object};
}

}  // namespace nw
