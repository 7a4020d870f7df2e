#pragma once
// The images an SVG carries inside itself as data: URLs, read as far as their headers: a
// drawing of a few kilobytes can hold an image of any size, which the renderer would decode whole.

#include <string>
#include <string_view>

namespace EmbeddedImages {

// The most pixels of one image a drawing may carry: the cap on an image file of its own.
constexpr long long maxPixels = 300'000'000;

// Whether every data: URL image whose header can be read declares at most maxPixels.
bool withinCap(std::string_view svg);

// The bytes of the data: URL whose text starts at `url` ("data:…"), up to where it ends.
std::string payload(std::string_view url);

} // namespace EmbeddedImages
