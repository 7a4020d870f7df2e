#pragma once
// Drawing an image whose pixels fall one for one on the device's.
//
// Qt's raster engine smooths an image drawn with SmoothPixmapTransform by handing its rows to
// Qt's thread pool and waiting for them, for every image of a few dozen rows or more; an image
// drawn without smoothing at the device's own scale is blended in one pass on the painting
// thread. Where the image's pixels land exactly on device pixels, smoothing changes none of them,
// so it is left out there and the hand-off with it.

#include <QImage>
#include <QPointF>

class QPainter;

namespace PixelImage {

// Whether image drawn with its top-left corner at topLeft (in the painter's coordinates) covers
// whole device pixels, one of its pixels to each: the painter only moves and scales by the
// image's own pixel ratio, to a whole device pixel.
bool isAligned(const QPainter& painter, QPointF topLeft, const QImage& image);

// Draws image at its own pixel ratio with its top-left corner at topLeft: without smoothing where
// it is aligned, else as the painter's hints say.
void draw(QPainter& painter, QPointF topLeft, const QImage& image);

} // namespace PixelImage
