#pragma once
// The images an SVG carries inside itself as data: URLs, read as far as their headers: a
// drawing of a few kilobytes can hold an image of any size, which the renderer would decode whole.
// The drawing is read as the renderer reads it, references and entities replaced, and so is any
// drawing, fragment or style sheet it carries the same way, since those can carry images too.

#include <string>
#include <string_view>

namespace EmbeddedImages {

// Whether the drawing is well-formed XML and every data: URL image in it, or in what it carries,
// whose header can be read declares at most PixelCap::maxPixels.
bool withinCap(std::string_view svg);

// Starts libvips as the SVG drawing helper runs it: one thread, no cache, and no readers but the
// SVG loader and those of the image formats a drawing can carry, whose headers are read here.
// Ends the process when libvips cannot start.
void startLibvips(const char* program);

// The bytes of the data: URL `url` ("data:…"), which runs to the end of the view or to a "#".
std::string payload(std::string_view url);

} // namespace EmbeddedImages
