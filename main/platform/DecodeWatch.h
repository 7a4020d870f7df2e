#pragma once
// Watches a decoder for the whole life of its pipeline. libvips can lose a decoder's error
// between its worker threads: a thread waiting for the strip that failed gets it black with no
// error, so a save may succeed with damaged rows, or fail as if the encoder had, depending on
// timing. The watch sits right above the decoder, where every failed read is seen, and keeps
// the result on the image's metadata, which every image made from it copies: after the
// pipeline has run, whoever holds any of those images learns the same answer every time.

#include <QString>

#include <vips/vips8>

#include <optional>

namespace DecodeWatch {

// The decoded image with the watch above it; source names the file for damagedSource().
vips::VImage watched(const vips::VImage& decoded, const QString& source);

// The source named to watched() when a read of it has failed in any pipeline made from image,
// none when every read so far succeeded or image carries no watch.
std::optional<QString> damagedSource(const vips::VImage& image);

// The metadata field that carries the watch: code that strips metadata keeps it.
extern const char* const field;

} // namespace DecodeWatch
