#pragma once
// The idle disc's artwork, the "OrbGlyph" image of the program's resources, drawn over the whole
// disc; while the pointer is over the disc a soft halo in the glyph's own shape glows behind it
// (in the dark appearance; the halo's colour is clear in the light one). Without the resource it
// draws nothing.

#include <QImage>
#include <QPointF>

#include <optional>

class QPainter;

struct OrbGlyph {
    bool lit = false;

    // The artwork at four pixels a point, read from the resources once; none when it is missing.
    static const std::optional<QImage>& image();

    // Draws the glyph over the orb-sized square centred on centre, the halo at litShare (0…1) of
    // its full strength.
    void paint(QPainter& painter, QPointF centre, double litShare) const;
    void paint(QPainter& painter, QPointF centre) const { paint(painter, centre, lit ? 1 : 0); }
};
