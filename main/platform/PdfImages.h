#pragma once
// Rewrites the images inside a PDF as JPEG where that makes them smaller: 8-bit grey and RGB
// images (also behind an ICC profile) whose data qpdf can decode. Masks, soft masks and
// images in other colour spaces or codings (CMYK, indexed, JBIG2, JPEG 2000, CCITT) stay as
// they are; an image claiming more pixels than allowed is never decoded.

#include "BoundedDrawing.h"
#include "draw/PixelCap.h"

#include <qpdf/QPDF.hh>
#include <vips/vips8>

namespace PdfImages {

struct Options {
    int quality = 75;
    // When above 0, images are also scaled down to about this many pixels per inch of the size
    // they are drawn at.
    double pixelsPerInch = 0;
    long long maxPixels = PixelCap::maxPixels;
    // Where each page draws its images is read within these.
    BoundedDrawing::Limits drawingLimits = {};
};

// The number of images replaced.
int recompress(QPDF& pdf, const Options& options);

} // namespace PdfImages
