#pragma once
// Writes HEIC through libheif's HEVC encoder at an effort we choose: libvips offers no way to
// set x265's preset, and libheif's own default spends about twice the time for files a few
// percent smaller. Pixels and metadata go in as libvips' HEIF saver would put them.

#include <QByteArray>

#include <vips/vips8>

namespace HeifEncoder {

// The x265 preset used for every HEIC we write.
extern const char* const preset;

// Whether libheif has an HEVC encoder to write with: its saver is there while the encoder may
// not be.
bool available();

// The 8-bit image (grey or RGB, with or without alpha) as HEIC at quality 1…100, with its
// colour profile, EXIF and XMP. Throws vips::VError when the encoder is missing, when the memory
// it would need cannot be had, or when it fails.
QByteArray encode(const vips::VImage& image, int quality);

} // namespace HeifEncoder
