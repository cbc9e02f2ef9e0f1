#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using RoutineId = std::uint64_t;

// A timed routine: a C++20 coroutine that the frame loop resumes after the
// frame's updates. Inside, wait with
//     co_await nextFrame();             // the next frame
//     co_await seconds(2.0f);           // game time, stopped by time scale 0
//     co_await realSeconds(1.0f);       // unscaled time
//     co_await until([&] { return done; });
// A routine is started with Component::startRoutine and belongs to that
// component from then on.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What the routine waits for before it is resumed again.
    struct Wait {
        enum class Kind { Frame, GameTime, RealTime, Condition } kind = Kind::Frame;
        double until = 0.0;  // clock value for the time kinds
        float duration = 0.0f;
        std::function<bool()> condition;
    };

    struct promise_type {
        Wait wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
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

    Handle handle() const { return handle_; }
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Awaitables. Each records what to wait for in the promise and suspends; the
// scheduler (World) reads it back.
struct WaitAwaiter {
    Routine::Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

inline WaitAwaiter nextFrame() {
    Routine::Wait w;
    w.kind = Routine::Wait::Kind::Frame;
    return {std::move(w)};
}
inline WaitAwaiter seconds(float s) {
    Routine::Wait w;
    w.kind = Routine::Wait::Kind::GameTime;
    w.duration = s;
    return {std::move(w)};
}
inline WaitAwaiter realSeconds(float s) {
    Routine::Wait w;
    w.kind = Routine::Wait::Kind::RealTime;
    w.duration = s;
    return {std::move(w)};
}
inline WaitAwaiter until(std::function<bool()> condition) {
    Routine::Wait w;
    w.kind = Routine::Wait::Kind::Condition;
    w.condition = std::move(condition);
    return {std::move(w)};
}

}  // namespace engine
