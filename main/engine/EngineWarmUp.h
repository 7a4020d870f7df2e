#pragma once
// What the engine sets up only once, done ahead of the first drop: the allocator's thresholds,
// the writable formats, libvips's savers and loaders with the codec libraries behind them (a
// small encoding and decoding in each format), and the file-type database. A first use elsewhere while it runs
// waits for or repeats the same once-only set-up, which is guarded where it lives.

#include "ImageFormat.h"

#include <vector>

namespace EngineWarmUp {
// Does the whole warm-up on the calling thread; the writable formats it found.
std::vector<ImageFormat> run();
} // namespace EngineWarmUp
