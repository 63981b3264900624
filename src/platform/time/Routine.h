#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Stone::Regrow() {
//       co_await Seconds(5.0f);
//       Model->SetActive(true);
//   }
//   ...
//   StartRoutine(Regrow());
//
// A routine runs at once up to its first wait. It dies, without resuming, when its owner is
// destroyed or deactivated, or when the owner stops its routines. A routine can wait for
// another one with `co_await Child()`; the child runs at once and the parent resumes when it ends.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace bh {

class Clock;

namespace detail {
enum class WaitKind : uint8_t { None, Seconds, Frame, FixedStep, Until, Done };

// One top-level routine as the scheduler sees it; shared by its nested children. Waits are
// measured on the clock of the scene that runs it.
struct RoutineState {
    const Clock* clock = nullptr;
    std::coroutine_handle<> leaf;  // the innermost frame to resume
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;
    int64_t wakeFrame = 0;
    int64_t wakeFixedStep = 0;
    std::function<bool()> until;
};
}  // namespace detail

class [[nodiscard]] Routine {
  public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    p.state->leaf = p.continuation;
                    return p.continuation;
                }
                if (p.state) p.state->wait = detail::WaitKind::Done;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // never across the frame loop
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return static_cast<bool>(h_); }

    // Awaiting a child routine from a parent routine.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        auto& child = h_.promise();
        child.state = parent.promise().state;
        child.continuation = parent;
        child.state->leaf = h_;
        child.state->wait = detail::WaitKind::None;
        return h_;
    }
    void await_resume() const noexcept {}

  private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
template <class Fill>
struct WaitAwaiter {
    Fill fill;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
        RoutineState* s = h.promise().state;
        s->leaf = h;
        fill(*s);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of game time: resumes on the first frame at or after that moment.
auto Seconds(float seconds);
// Resumes on the next frame.
auto NextFrame();
// Resumes after the next fixed step.
auto NextFixedStep();
// Resumes on the first frame on which `condition` holds (tested once a frame).
auto Until(std::function<bool()> condition);

}  // namespace bh

#include "platform/time/Time.h"

namespace bh {
inline auto Seconds(float seconds) {
    auto fill = [seconds](detail::RoutineState& s) {
        s.wait = detail::WaitKind::Seconds;
        s.wakeTime = s.clock->Now() + seconds;
        s.wakeFrame = s.clock->frameCount() + 1;
    };
    return detail::WaitAwaiter<decltype(fill)>{fill};
}
inline auto NextFrame() {
    auto fill = [](detail::RoutineState& s) {
        s.wait = detail::WaitKind::Frame;
        s.wakeFrame = s.clock->frameCount() + 1;
    };
    return detail::WaitAwaiter<decltype(fill)>{fill};
}
inline auto NextFixedStep() {
    auto fill = [](detail::RoutineState& s) {
        s.wait = detail::WaitKind::FixedStep;
        s.wakeFixedStep = s.clock->fixedStepCount() + 1;
    };
    return detail::WaitAwaiter<decltype(fill)>{fill};
}
inline auto Until(std::function<bool()> condition) {
    auto fill = [c = std::move(condition)](detail::RoutineState& s) mutable {
        s.wait = detail::WaitKind::Until;
        s.until = std::move(c);
        s.wakeFrame = s.clock->frameCount() + 1;
    };
    return detail::WaitAwaiter<decltype(fill)>{std::move(fill)};
}
}  // namespace bh
