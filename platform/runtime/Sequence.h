#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cd {

class Component;

enum class WaitKind : uint8_t { None, NextFrame, ScaledTime, RealTime, Condition };

// The scheduler's record of one running sequence. Nested sequences share their root's state:
// `resume` always points at the innermost coroutine that is waiting.
struct SequenceState {
    double wakeAt = 0;
    WaitKind kind = WaitKind::None;
    bool finished = false;
    bool cancelled = false;
    bool running = false;
    uint64_t frameStarted = 0;
    std::coroutine_handle<> resume;
    std::coroutine_handle<> root;
    std::function<bool()> condition;
    Component* owner = nullptr;
    uint64_t id = 0;
};

struct TaskPromiseBase {
    SequenceState* state = nullptr;
    std::coroutine_handle<> continuation;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            TaskPromiseBase& p = h.promise();
            if (p.continuation) {
                return p.continuation;
            }
            if (p.state) {
                p.state->finished = true;
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

template <class T = void> class Task;

template <class T> struct TaskPromise : TaskPromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <class U> void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
};

template <> struct TaskPromise<void> : TaskPromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

// A timed sequence: a coroutine that waits with `co_await` on the waits below or on a nested
// Task, whose result it then receives. Lazy: it runs once started by a component or awaited.
template <class T> class [[nodiscard]] Task {
public:
    using promise_type = TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a task from another sequence runs it nested, sharing the caller's state.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> caller) noexcept {
        handle_.promise().state = caller.promise().state;
        handle_.promise().continuation = caller;
        return handle_;
    }
    T await_resume() {
        if constexpr (!std::is_void_v<T>) {
            return std::move(*handle_.promise().value);
        }
    }

private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

template <class T> Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

namespace detail {
double ScaledNow();
double RealNow();
uint64_t FrameNow();
} // namespace detail

// Waits `seconds` of game time: stands still while the time scale is 0.
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) const noexcept {
        SequenceState* s = h.promise().state;
        s->resume = h;
        s->kind = WaitKind::ScaledTime;
        s->wakeAt = detail::ScaledNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) const noexcept {
        SequenceState* s = h.promise().state;
        s->resume = h;
        s->kind = WaitKind::RealTime;
        s->wakeAt = detail::RealNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// Waits for the next frame's sequence phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) const noexcept {
        SequenceState* s = h.promise().state;
        s->resume = h;
        s->kind = WaitKind::NextFrame;
        s->wakeAt = static_cast<double>(detail::FrameNow());
    }
    void await_resume() const noexcept {}
};

// Waits until the condition holds; it is tested once per frame.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    template <class P> void await_suspend(std::coroutine_handle<P> h) {
        SequenceState* s = h.promise().state;
        s->resume = h;
        s->kind = WaitKind::Condition;
        s->condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};

// A weak handle to a started sequence.
class Sequence {
public:
    Sequence() = default;
    explicit Sequence(uint64_t id) : id_(id) {}
    uint64_t Id() const { return id_; }
    bool IsRunning() const;
    explicit operator bool() const { return id_ != 0; }

private:
    uint64_t id_ = 0;
};

// Runs the sequences of the live world in the order they were started.
class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    Sequence Start(Component* owner, Task<> task);
    void Stop(uint64_t id);
    void StopAllOf(Component* owner);
    bool IsRunning(uint64_t id) const;
    // Resumes every sequence whose wait is over; sequences started meanwhile wait for the
    // next frame's pass.
    void ResumeDue(double scaledNow, double realNow, uint64_t frame);
    // Destroys the frames of finished and cancelled sequences.
    void Collect();
    void Clear();
    size_t Count() const { return states_.size(); }

private:
    void Run(SequenceState& state);
    std::vector<std::unique_ptr<SequenceState>> states_;
    uint64_t nextId_ = 1;
    bool needsCollect_ = false;
};

} // namespace cd
