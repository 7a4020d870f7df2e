/*
 * One atomic flag, shared by the whole process, is raised by request, lowered by clear and polled
 * through check.
 */
#include "JobStop.h"

#include <atomic>

namespace ImageConverter::JobStop {

namespace {
std::atomic<bool> stopping{false};
}

void request() {
    stopping.store(true);
}

void clear() {
    stopping.store(false);
}

bool requested() {
    return stopping.load();
}

void check() {
    if (stopping.load()) throw JobStopped{};
}

} // namespace ImageConverter::JobStop
