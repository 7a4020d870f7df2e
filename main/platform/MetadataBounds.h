#pragma once
// What a decoder parses before the first pixel, checked against bounds before libvips reads it.
// A header of a few dozen kilobytes can cost minutes there: a JPEG whose EXIF directories point
// back at each other is walked again for every pointer (libexif bounds the depth, not the
// work), and every compressed text chunk of a PNG is inflated, up to 50 MB each. Files beyond
// these bounds are refused; no camera or editor writes such metadata.

#include <QIODevice>

namespace MetadataBounds {

// Whether the JPEG's EXIF directories form a tree: no directory is reached twice.
bool jpegWithin(QIODevice& file);

// Whether the compressed text and profile chunks before a PNG's pixels inflate to at most
// maxInflated bytes in all.
bool pngWithin(QIODevice& file);

constexpr qint64 maxInflated = 64LL * 1024 * 1024;

} // namespace MetadataBounds
