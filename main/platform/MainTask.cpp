#include "MainTask.h"

MainTask::Body::~Body() {
    // A body that never reached start() still owns its frame.
    if (handle) handle.destroy();
}

// Only reached when no scheduled step holds the task any more: each one keeps it alive.
MainTask::State::~State() {
    if (frame) frame.destroy();
}

void MainTask::State::post(std::chrono::milliseconds delay, bool result) {
    sleeping = true;
    wakeUp = scheduler->schedule(delay, [self = shared_from_this(), result] {
        self->sleeping = false;
        self->sleepResult = result;
        self->resume();
    });
}

void MainTask::State::waitFor(const std::function<void(Wake)>& arm) {
    // The wake-up holds the task, so it lives as long as what it waits for can still wake it.
    arm([self = shared_from_this()] {
        self->scheduler->schedule(std::chrono::milliseconds(0), [self] { self->resume(); });
    });
}

void MainTask::State::resume() {
    if (!frame || finished) return;
    if (hasOwner && owner.isNull()) {
        // The owner is gone: the body would act on a destroyed object, so it never runs again.
        finished = true;
        frame.destroy();
        frame = {};
        return;
    }
    frame.resume();
    if (frame.done()) {
        finished = true;
        frame.destroy();
        frame = {};
    }
}

MainTask MainTask::start(std::function<Body()> makeBody) {
    auto state = std::make_shared<State>();
    state->scheduler = &Scheduler::current();
    state->makeBody = std::move(makeBody);
    Body body = state->makeBody();
    state->frame = std::exchange(body.handle, {});
    state->frame.promise().state = state.get();
    state->post(std::chrono::milliseconds(0), true);
    return MainTask(std::move(state));
}

MainTask MainTask::start(QObject* owner, std::function<Body()> makeBody) {
    MainTask task = start(std::move(makeBody));
    task.state->hasOwner = true;
    task.state->owner = owner;
    return task;
}

void MainTask::cancel() const {
    if (!state || state->finished || state->cancelled) return;
    state->cancelled = true;
    if (state->sleeping) {
        state->scheduler->cancel(state->wakeUp);
        state->post(std::chrono::milliseconds(0), false);
    }
}

bool MainTask::isCancelled() const {
    return state && state->cancelled;
}

bool MainTask::isFinished() const {
    return state && state->finished;
}
