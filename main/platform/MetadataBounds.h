#pragma once
// What a decoder parses before the first pixel, checked against bounds before libvips reads it.
// A header of a few dozen kilobytes can cost minutes there: a JPEG whose EXIF directories point
// back at each other is walked again for every pointer (libexif bounds the depth, not the
// work), and every compressed text chunk of a PNG is inflated, up to 50 MB each. Files beyond
// these bounds are refused; no camera or editor writes such metadata. Neither does one list
// thousands of items in a HEIF file, which libheif relates to one another, at a cost growing with
// the square of their number, before it gives a header.

#include <QIODevice>

namespace MetadataBounds {

// Whether the JPEG's EXIF directories form a tree: no directory is reached twice.
bool jpegWithin(QIODevice& file);

// Whether the compressed text and profile chunks before a PNG's pixels inflate to at most
// maxInflated bytes in all.
bool pngWithin(QIODevice& file);

constexpr qint64 maxInflated = 64LL * 1024 * 1024;

// Whether the HEIF file lists at most maxHeifItems items (pictures, tiles, metadata blocks).
bool heifWithin(QIODevice& file);

// A phone's photo lists about fifty (a grid of 48 tiles, its thumbnail, EXIF); a picture at the
// largest size accepted, in tiles of 512 pixels, about 1,150. 2,048 items take libheif about
// a quarter of a second; 10,000, five seconds or more.
constexpr quint32 maxHeifItems = 2048;

} // namespace MetadataBounds
