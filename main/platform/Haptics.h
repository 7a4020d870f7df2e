#pragma once
// The tick that marks a change of petal under the pointer. Linux desktops have no haptic
// feedback for the pointer, so the layer only counts the ticks that would have been felt; tests
// read the count.

namespace Haptics {

// One alignment tick.
void alignment();
// Ticks since the start or the last reset.
int alignments();
void resetCount();

} // namespace Haptics
