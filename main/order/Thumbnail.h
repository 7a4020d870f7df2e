#pragma once
// Small pictures of input files for the order window's cards and its preview: an image upright
// with its orientation applied, or a PDF's first page, at most maxPixel on the longer side. Made
// only through the engine's validated readers; safe to call off the main thread.

#include <QImage>
#include <QString>

#include <optional>

namespace Thumbnail {

// None when the file cannot be read (damaged, locked, too large, not an image or PDF).
std::optional<QImage> make(const QString& url, int maxPixel);

} // namespace Thumbnail
