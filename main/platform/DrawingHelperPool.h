#pragma once
// The running drawing helpers, kept between drawings: each caller borrows one helper for one
// drawing at a time, a helper left idle waits for the next drawing, and a helper that failed is
// killed, never lent again. At most a few run for each program and fewer wait idle. Helpers are
// started on a thread of the pool's own that lives as long as the program, so that they end with
// the program and with nothing else. Safe from any thread.

#include "BoundedDrawing.h"
#include "DrawingHelper.h"

#include <QByteArray>

#include <memory>

namespace DrawingHelperPool {

// How many helpers of one program may run at once, and how many of them may wait idle.
constexpr int mostRunning = 3;
constexpr int mostIdle = 2;

// A helper lent for one drawing; back to the pool when it ends.
class Lease {
public:
    Lease() = default;
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    // A helper not marked as having drawn is killed.
    ~Lease();

    explicit operator bool() const { return helper != nullptr; }
    DrawingHelper* operator->() const { return helper.get(); }
    // The helper drew and answered in full: it may draw again.
    void drew() { reusable = true; }

private:
    friend Lease borrow(const QByteArray&, const BoundedDrawing::Limits&);
    Lease(QByteArray program, std::unique_ptr<DrawingHelper> helper);
    QByteArray program;
    std::unique_ptr<DrawingHelper> helper;
    bool reusable = false;
};

// An idle helper of the program running under these limits, or a new one; waits while as many
// as allowed are lent. Empty when no helper can start.
Lease borrow(const QByteArray& program, const BoundedDrawing::Limits& limits);

// Starts a helper of the program in the background, warmed, ready for the first drawing; does
// nothing when one already waits.
void prepare(const QByteArray& program, const BoundedDrawing::Limits& limits);

} // namespace DrawingHelperPool
