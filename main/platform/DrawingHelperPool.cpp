/*
 * Lends running helpers to callers and takes them back, keeping a tally per program under one
 * lock. borrow hands out a fitting idle helper, starts a new one while the tally allows, or sleeps
 * until something changes; the end of the Lease then puts the helper back among the idle or
 * destroys it and lowers the tally. New helpers, whether for borrow or prepare, come from jobs run
 * one after another on a single starter thread.
 */
#include "DrawingHelperPool.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace DrawingHelperPool {

namespace {

// A helper gets its limits when it is started, so an idle one can serve a request only if these
// three values agree.
bool same(const BoundedDrawing::Limits& a, const BoundedDrawing::Limits& b) {
    return a.memoryBytes == b.memoryBytes && a.processorTime == b.processorTime && a.deadline == b.deadline;
}

// The helpers of each program. Kept for the program's whole life, never destroyed: helpers end
// with the program.
struct Helpers {
    struct Program {
        // Used as a stack: helpers are added at the back and borrow takes from the back, so the
        // one returned last draws next.
        std::vector<std::unique_ptr<DrawingHelper>> idle;
        // Idle, lent or starting.
        int running = 0;
    };
    std::mutex lock;
    // One condition serves the borrowers of every program, so a woken one may find nothing new for
    // its own and sleep again.
    std::condition_variable changed;
    std::map<QByteArray, Program> programs;
};

Helpers& helpers() {
    static auto* all = new Helpers;
    return *all;
}

// The thread every helper is started from. A helper asks to be killed when the thread that
// started it ends (its parent, to the system), so that thread must be one that never ends before
// the program does.
class Starter {
public:
    Starter() {
        // Started in the constructor's body, when the members it uses are already built. Once
        // detached it goes on using them, so the object must never be deleted.
        std::thread([this] {
            for (;;) {
                std::unique_lock guard(lock);
                posted.wait(guard, [this] { return !work.empty(); });
                std::function<void()> next = std::move(work.front());
                work.pop_front();
                // Unlocked before the job runs, so that others can post while a helper is
                // starting.
                guard.unlock();
                next();
            }
        }).detach();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard guard(lock);
            work.push_back(std::move(job));
        }
        posted.notify_one();
    }

private:
    std::mutex lock;
    std::condition_variable posted;
    std::deque<std::function<void()>> work;
};

Starter& starter() {
    static auto* thread = new Starter;
    return *thread;
}

// Blocks until the starter thread has run this job and those queued before it; called from such a
// job, it would wait forever. The promise is shared because std::function needs a copyable
// callable and a promise can only be moved.
std::unique_ptr<DrawingHelper> start(const QByteArray& program, const BoundedDrawing::Limits& limits,
                                     bool warm) {
    auto started = std::make_shared<std::promise<std::unique_ptr<DrawingHelper>>>();
    std::future<std::unique_ptr<DrawingHelper>> helper = started->get_future();
    starter().post([started, program, limits, warm] {
        started->set_value(DrawingHelper::start(program, limits, warm));
    });
    return helper.get();
}

} // namespace

Lease::Lease(QByteArray program, std::unique_ptr<DrawingHelper> helper)
    : program(std::move(program))
    , helper(std::move(helper)) {}

// Leaves the other lease without a helper, so its destructor returns early and the helper is given
// back only once.
Lease::Lease(Lease&& other) noexcept
    : program(std::move(other.program))
    , helper(std::move(other.helper))
    , reusable(other.reusable) {}

Lease::~Lease() {
    if (!helper) return;
    Helpers& all = helpers();
    std::unique_ptr<DrawingHelper> ended;
    {
        std::lock_guard guard(all.lock);
        Helpers::Program& entry = all.programs[program];
        // With mostIdle at 2, three leases marked as drawn that end with no borrow in between keep
        // two helpers; the third is destroyed and running drops from 3 to 2.
        if (reusable && helper->drawings() < DrawProtocol::drawingsPerHelper &&
            int(entry.idle.size()) < mostIdle) {
            entry.idle.push_back(std::move(helper));
        } else {
            ended = std::move(helper);
            --entry.running;
        }
    }
    all.changed.notify_all();
    // Killed and waited for outside the lock.
    ended.reset();
}

Lease borrow(const QByteArray& program, const BoundedDrawing::Limits& limits) {
    Helpers& all = helpers();
    // Declared before the guard, so what is left in it is destroyed after the lock is released:
    // ending a helper means waiting for its process.
    std::vector<std::unique_ptr<DrawingHelper>> stale;
    std::unique_lock guard(all.lock);
    // The reference stays valid while the lock is open: inserting into a std::map moves no entry,
    // and none is erased.
    Helpers::Program& entry = all.programs[program];
    for (;;) {
        // Helpers started under other limits draw no more, nor do helpers that ended meanwhile.
        const size_t staleBefore = stale.size();
        for (auto it = entry.idle.begin(); it != entry.idle.end();) {
            if (same((*it)->limits(), limits) && (*it)->waiting()) {
                ++it;
                continue;
            }
            stale.push_back(std::move(*it));
            it = entry.idle.erase(it);
            --entry.running;
        }
        if (stale.size() != staleBefore) all.changed.notify_all();
        if (!entry.idle.empty()) {
            std::unique_ptr<DrawingHelper> helper = std::move(entry.idle.back());
            entry.idle.pop_back();
            guard.unlock();
            return Lease(program, std::move(helper));
        }
        if (entry.running < mostRunning) {
            // The place is taken before unlocking, so that others borrowing during the start
            // cannot push running past mostRunning.
            ++entry.running;
            guard.unlock();
            stale.clear();
            std::unique_ptr<DrawingHelper> helper = start(program, limits, false);
            if (helper) return Lease(program, std::move(helper));
            // A failed start gives its place back and wakes the sleepers, one of which may then
            // try.
            guard.lock();
            --entry.running;
            guard.unlock();
            all.changed.notify_all();
            return {};
        }
        all.changed.wait(guard);
    }
}

void prepare(const QByteArray& program, const BoundedDrawing::Limits& limits) {
    Helpers& all = helpers();
    {
        std::lock_guard guard(all.lock);
        Helpers::Program& entry = all.programs[program];
        if (!entry.idle.empty() || entry.running >= mostRunning) return;
        // Counted before the job is posted, so borrow sees the place as taken while the helper is
        // still starting.
        ++entry.running;
    }
    starter().post([program, limits] {
        std::unique_ptr<DrawingHelper> helper = DrawingHelper::start(program, limits, true);
        Helpers& all = helpers();
        {
            std::lock_guard guard(all.lock);
            Helpers::Program& entry = all.programs[program];
            if (helper)
                entry.idle.push_back(std::move(helper));
            else
                --entry.running;
        }
        all.changed.notify_all();
    });
}

} // namespace DrawingHelperPool
