#pragma once
// Where the C library's allocator draws memory from the system for large blocks, set once for the
// process. glibc starts low and raises its thresholds only as large blocks are freed: until the
// first photo has gone through, a split of a photo PDF grew and gave back its heap for every page
// (qpdf buffers each image stream whole, doubling as it reads), and every page touched fresh
// memory again. This sets them where glibc's own rise ends (32 MB, the largest it ever takes, and
// twice that to keep free before giving memory back), from the start.

namespace AllocatorThresholds {
// Safe to call from any thread, any number of times.
void settle();
} // namespace AllocatorThresholds
