#pragma once
// Brings a PDF under a byte limit as far as four ever coarser rewrites can: images as JPEG,
// images as JPEG at screen resolution, then scanned pages as pictures at 150 and at 110 dots per
// inch. The smallest version wins; every attempt lives in a hidden temporary file that is gone
// when the call returns.

#include "JobMessage.h"
#include "platform/BoundedDrawing.h"
#include "platform/TemporaryFile.h"

#include <QString>

#include <optional>

namespace ImageConverter {

// Puts the smallest version of source at destination: the source itself (the job's own file,
// shrunk in place) or a free name, which is never taken over if someone else takes it first.
// None when the result is within the limit; the size warning when even the smallest is above
// it; the writeFailed failure when nothing could be put at destination; the unreadable failure
// for source when a page of it could not be read or drawn within the drawing limits, in which
// case nothing is put at destination.
std::optional<JobMessage> reducePdf(const QString& source, const QString& destination, qint64 limit,
                                    const BoundedDrawing::Limits& drawingLimits = {});

enum class Rasterized {
    // At least one page became a picture, and the output was written and checked.
    some,
    // No page became a picture, or the output could not be written.
    none,
    // A page could not be read or drawn within the drawing limits: the source is unreadable.
    refused,
};

// Copies source into output with every page that has no text replaced by a JPEG picture of it at
// dpi; pages keep their boxes, rotation and annotations. Pages are read and drawn in the bounded
// drawing helper under drawingLimits; a page it refuses, or one that would be drawn with an image
// over the pixel cap (which would come out blank), refuses the whole file.
Rasterized rasterizeScannedPages(const QString& source, TemporaryFile& output, double dpi,
                                 const BoundedDrawing::Limits& drawingLimits = {});

} // namespace ImageConverter
