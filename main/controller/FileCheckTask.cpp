/*
 * Expands and checks paths on a small thread pool and lets callers wait for the outcome or be
 * called back. start() gives the worker a shared State; the worker stores the Result under the
 * lock, then releases the semaphore once. result() waits on that semaphore, while whenDone()
 * follows the future and reads the same State.
 */
#include "FileCheckTask.h"

#include "engine/InputDetection.h"
#include "platform/WhenFinished.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <atomic>
#include <mutex>

struct FileCheckTask::State {
    std::mutex lock;
    std::optional<Result> result;
    QSemaphore finished;
};

namespace {
std::atomic<int> running{0};

// The checks' own threads, left running at exit: the program does not wait minutes for a reader
// of a damaged file before it quits, as it would for Qt's shared pool.
QThreadPool& checkThreads() {
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(4);
        return threads;
    }();
    return *pool;
}
} // namespace

FileCheckTask FileCheckTask::start(const QStringList& paths) {
    FileCheckTask task;
    task.state = std::make_shared<State>();
    ++running;
    // The lambda holds its own reference to the State, so the worker does not depend on the task
    // object staying alive.
    task.work = QtConcurrent::run(&checkThreads(), [state = task.state, paths] {
        std::vector<SourceImage> given = ImageConverter::expand(paths);
        FileCheck check = FileCheck::of(given);
        std::optional<ImageConverter::Refusal> refusal;
        if (given.empty()) refusal = ImageConverter::unsupported(paths);
        {
            std::lock_guard guard(state->lock);
            state->result = Result{std::move(given), std::move(check), std::move(refusal)};
        }
        state->finished.release();
        --running;
    });
    return task;
}

bool FileCheckTask::anyRunning() {
    return running.load() > 0;
}

std::optional<FileCheckTask::Result> FileCheckTask::result(std::chrono::milliseconds wait) const {
    if (!state->finished.tryAcquire(1, int(wait.count()))) return std::nullopt;
    // The permit goes straight back, so a later or concurrent call also finds the result ready.
    state->finished.release();
    std::lock_guard guard(state->lock);
    return state->result;
}

void FileCheckTask::whenDone(QObject* context, std::function<void(const Result&)> done) const {
    whenFinished(work, context, [state = state, done = std::move(done)](const QFuture<void>&) {
        std::optional<Result> known;
        {
            // Copied out so that done runs without the lock: calling result() from inside it would
            // otherwise lock the same mutex twice.
            std::lock_guard guard(state->lock);
            known = state->result;
        }
        if (known) done(*known);
    });
}
