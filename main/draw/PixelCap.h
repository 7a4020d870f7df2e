#pragma once
// The most pixels one image may hold, wherever it comes from: an image file of its own, an image a
// PDF page draws, an image an SVG drawing carries. Plain C++, so the drawing helpers share it with
// the program.

namespace PixelCap {

constexpr long long maxPixels = 300'000'000;

// Whether an image of the declared size holds more than maxPixels, found without multiplying, so a
// size past any sane one counts as over too. A size that is not positive declares nothing.
constexpr bool exceeds(long long width, long long height) {
    return width > 0 && height > 0 && (width > maxPixels || height > maxPixels / width);
}

} // namespace PixelCap
