#pragma once
// A WebP file's EXIF chunk holds the TIFF header directly ("II*\0" or "MM\0*"). libvips writes
// the "Exif\0\0" prefix of JPEG's APP1 segment in front of it, which readers such as exiftool
// report as an improper EXIF header; this takes the prefix out.

#include <QByteArray>

namespace WebpExif {

// The WebP file with its EXIF chunk starting at the TIFF header; anything else (no EXIF chunk,
// one already right, bytes that are no WebP file) comes back unchanged.
QByteArray withTiffHeader(const QByteArray& webp);

} // namespace WebpExif
