#include "Haptics.h"

namespace {
// Main thread only, like every caller.
int ticks = 0;
} // namespace

void Haptics::alignment() {
    ++ticks;
}

int Haptics::alignments() {
    return ticks;
}

void Haptics::resetCount() {
    ticks = 0;
}
