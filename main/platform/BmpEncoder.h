#pragma once
// Writes 24-bit uncompressed BMP straight from an image's rows, the way Qt's BMP writer lays
// the file out, without Qt's copies of the picture: the rows are held once, as the file needs
// them from the bottom up.

#include <QByteArray>

#include <vips/vips8>

#include <functional>

namespace BmpEncoder {

// Receives the file in pieces, in order; false stops the write.
using Sink = std::function<bool(const char* data, qint64 length)>;

// The 8-bit three-band image as a BMP, handed to sink piece by piece. Throws vips::VError when
// the image cannot be read or is not 8-bit RGB; false when the sink refused a piece.
bool write(const vips::VImage& image, const Sink& sink);
// The same BMP in memory.
QByteArray encode(const vips::VImage& image);

} // namespace BmpEncoder
