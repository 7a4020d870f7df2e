#pragma once
// Draws one PDF page, on white, as 8-bit RGB rows written to a file descriptor, a band at a time:
// what the drawing helper does for a page. Nothing here is held beyond one band.

#include <string>

namespace PageDrawing {

// False when the file, the page or the drawing fails, or the rows cannot all be written.
bool draw(const std::string& path, int index, int width, int height, int out);

} // namespace PageDrawing
