#pragma once
// Starts libvips once for the whole process, as this program needs it: the operation cache off
// (it would hand back stale pixels of a file that changed on disk) and only the image loaders we
// trust unblocked: JPEG, PNG, WebP, TIFF, GIF, HEIF and SVG. ImageMagick's loader and saver and
// the PDF loader stay blocked; PDF pages render through poppler.

namespace Vips {
// Safe to call from any thread, any number of times.
void start();
} // namespace Vips
