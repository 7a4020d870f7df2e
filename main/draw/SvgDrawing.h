#pragma once
// Draws SVG bytes into a PNG: long side 2,048 pixels for small drawings, the drawing's own size up
// to 8,192 pixels for larger ones. What the drawing helper does for an SVG file.

#include <optional>
#include <string>

namespace SvgDrawing {

// None when the drawing cannot be read or drawn.
std::optional<std::string> draw(const std::string& svg);

} // namespace SvgDrawing
