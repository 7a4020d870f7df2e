#pragma once
// A libvips target that writes an encoding into a TemporaryFile, through the file's own writes:
// a refused write fails the encoding and the file, and the file starts its write-out to the disk
// while the encoder is still at work.

#include "TemporaryFile.h"

#include <vips/vips8>

namespace TemporaryFileTarget {

// A target over file, which must outlive it. Encoders that go back in the file (TIFF) seek and
// read at the file's own descriptor.
vips::VTarget over(TemporaryFile& file);

} // namespace TemporaryFileTarget
