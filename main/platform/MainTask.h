#pragma once
// A delayed step of the interface: a coroutine on the main thread that sleeps on the current
// Scheduler and can be cancelled through the handle kept in a field.
//
//     pendingTask = MainTask::start(this, [this]() -> MainTask::Body {
//         bool ok = co_await MainTask::sleep(300ms);
//         if (!ok) co_return;  // cancelled
//         collapseToIdle();
//     });
//
// Rules the callers rely on:
// - The body never runs inside start(); its first step is posted to the scheduler.
// - sleep() answers true when the time ran out and false when the task was cancelled, before or
//   during the sleep; once cancelled, every later sleep answers false at once.
// - cancel() only sets the flag and, for a sleeping task, posts the early wake-up; it never runs
//   the body inside the call. Cancelling a finished task does nothing.
// - Dropping or replacing a handle does not cancel the task.
// - A task started with an owner is dropped, unrun, once the owner is destroyed.
// - until() waits for something outside the task (background work ending) and is not cut short
//   by cancel(): the task goes on when woken, and only its later sleeps answer false.
//
// g++ 12 frees the frame too early for a co_await inside a condition ("if (!co_await ...)"):
// always await into a named variable first. A test checks the sources for it. It may also
// destroy a temporary of the awaited expression twice, so nothing that owns anything is made
// there: until() takes a named function, kept by the body.

#include "Scheduler.h"

#include <QPointer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

class MainTask {
public:
    class Body;

private:
    struct State;

public:
    // The coroutine type of a task's body.
    class Body {
    public:
        struct promise_type;
        using Handle = std::coroutine_handle<promise_type>;
        Body(Body&& other) noexcept
            : handle(std::exchange(other.handle, {})) {}
        Body(const Body&) = delete;
        Body& operator=(const Body&) = delete;
        ~Body();

    private:
        friend class MainTask;
        explicit Body(Handle h)
            : handle(h) {}
        Handle handle;
    };

    struct Sleep {
        std::chrono::milliseconds duration;
    };
    struct CancelQuery {};
    // Hands the task's wake-up to whatever it waits for.
    using Wake = std::function<void()>;
    struct Until {
        const std::function<void(Wake)>* arm;
    };

    // Awaited inside a body: sleeps, then tells whether the time ran out (true) or the task was
    // cancelled (false).
    static Sleep sleep(std::chrono::milliseconds duration) { return Sleep{duration}; }
    // Awaited inside a body: whether the task has been cancelled.
    static CancelQuery cancelled() { return {}; }
    // Awaited inside a body: arm is called at once with a wake-up, which must be called on the
    // main thread (at most once); the task goes on at a later turn of the scheduler. arm is a
    // named variable of the body:
    //
    //     const std::function<void(MainTask::Wake)> done = [&](MainTask::Wake wake) { ... };
    //     co_await MainTask::until(done);
    static Until until(const std::function<void(Wake)>& arm) { return Until{&arm}; }

    MainTask() = default;

    // Starts a task whose body is made by calling makeBody; makeBody is kept until the task ends,
    // so a lambda's captures stay valid inside the body.
    static MainTask start(std::function<Body()> makeBody);
    static MainTask start(QObject* owner, std::function<Body()> makeBody);

    void cancel() const;
    bool isEmpty() const { return !state; }
    bool isCancelled() const;
    bool isFinished() const;

private:
    explicit MainTask(std::shared_ptr<State> s)
        : state(std::move(s)) {}
    std::shared_ptr<State> state;
};

struct MainTask::State : std::enable_shared_from_this<MainTask::State> {
    Scheduler* scheduler = nullptr;
    std::function<Body()> makeBody;
    Body::Handle frame;
    bool hasOwner = false;
    QPointer<QObject> owner;
    bool cancelled = false;
    bool finished = false;
    bool sleeping = false;
    bool sleepResult = false;
    Scheduler::Id wakeUp = 0;

    ~State();
    void post(std::chrono::milliseconds delay, bool result);
    void waitFor(const std::function<void(Wake)>& arm);
    void resume();
};

struct MainTask::Body::promise_type {
    State* state = nullptr;

    Body get_return_object() { return Body(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    [[noreturn]] void unhandled_exception() { std::terminate(); }

    struct SleepAwaiter {
        State* state;
        std::chrono::milliseconds duration;
        bool await_ready() const noexcept { return state->cancelled; }
        void await_suspend(Handle) { state->post(duration, true); }
        bool await_resume() const noexcept { return state->cancelled ? false : state->sleepResult; }
    };
    struct CancelAwaiter {
        State* state;
        bool await_ready() const noexcept { return true; }
        void await_suspend(Handle) noexcept {}
        bool await_resume() const noexcept { return state->cancelled; }
    };
    struct UntilAwaiter {
        State* state;
        const std::function<void(Wake)>* arm;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle) { state->waitFor(*arm); }
        void await_resume() const noexcept {}
    };

    SleepAwaiter await_transform(Sleep s) { return {state, s.duration}; }
    CancelAwaiter await_transform(CancelQuery) { return {state}; }
    UntilAwaiter await_transform(Until u) { return {state, u.arm}; }
    template <class Awaitable> Awaitable&& await_transform(Awaitable&& a) {
        return std::forward<Awaitable>(a);
    }
};
