#pragma once
// The picture the crop window shows of an image: made from the whole image (never from a
// thumbnail stored in the file), upright, at most a given number of pixels on its long side.
// Safe to call off the main thread.

#include <QImage>
#include <QString>

#include <optional>

namespace CropPreview {

// None when the file cannot be read as an image.
std::optional<QImage> make(const QString& path, int maxPixel);

} // namespace CropPreview
