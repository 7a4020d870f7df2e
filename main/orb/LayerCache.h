#pragma once
// A layer that stands still, painted once into an image at the device pixels it covers and then
// copied from there, frame after frame, until what it shows changes.
//
// Qt's raster engine hands every large fill to its thread pool and waits for it, which on a busy
// machine costs more than the fill; copying a kept image is one pass on the painting thread. The
// image is painted with the painter's own scale and lands on the same device pixels, so over a
// clear device the copy is the layer exactly. It is kept only where the painter maps the layer
// onto whole device pixels at the device's scale, opaque and over; elsewhere the layer is painted
// as it is, each time.

#include <QImage>
#include <QRectF>

#include <functional>

class QPainter;

class LayerCache {
public:
    // Paints the layer that draw paints within area (both in the painter's coordinates; draw sets
    // every hint, pen and brush it uses): copied from the kept image when one was made for the
    // same area and device scale since the last clear(), else painted and kept.
    void paint(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw);
    // What the layer shows changed: the next paint() paints it anew.
    void clear() { kept = false; }

    // How many times the layer was painted into the image; for tests of the cache.
    int builds() const { return made; }

private:
    QImage image;
    QRectF keptArea;
    bool kept = false;
    int made = 0;
};
