#pragma once
// One petal of the open ring: its sector filled with a top-to-bottom gradient, a hairline edge, its
// title running along the ring, and two soft shadows. It draws what it is given and handles no
// input; the host keeps what animates (see Shown) and passes it in.

#include "Petal.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

struct SegmentView {
    Petal petal;
    double inner = 0;
    double outer = 0;
    // The pointer is over this petal.
    bool isHovered = false;
    // The slot makes no sense for the current files: drawn faded.
    bool isDisabled = false;
    // Another petal is hovered.
    bool isDimmed = false;

    // The values that move when the petal changes: how far it shows hovered (0…1), the opacity of
    // its body and that of its title when not hovered.
    struct Shown {
        double hover = 0;
        double bodyOpacity = 0.94;
        double titleOpacity = 0.9;
    };
    // What the petal shows once every change has settled.
    Shown settled() const;
    static double bodyOpacity(bool hovered, bool disabled, bool dimmed);
    static double titleOpacity(bool disabled, bool dimmed);

    // The sector's outline around the orb centre at (0, 0).
    QPainterPath shape() const;
    // Draws the petal around the orb centre at (0, 0); frame is the whole panel square in those
    // coordinates (the gradient runs from its top edge to its bottom edge). With opaqueOver a
    // faded body is drawn opaque, as it would look over that colour.
    void paint(QPainter& painter, const QRectF& frame, const Shown& shown,
               const std::optional<QColor>& opaqueOver = std::nullopt) const;
    void paint(QPainter& painter, const QRectF& frame) const { paint(painter, frame, settled()); }
};
