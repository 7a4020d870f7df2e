#pragma once
// The two half rings of page-mode choices beyond an armed PDF petal: merge over the petal's
// counter-clockwise half, split over its clockwise half, just outside the outermost ring. The
// split half is faded and never hovered when a split would make nothing.
//
// Made from the model at one moment, so that a closing set of sub-choices keeps drawing what it
// showed while it fades, whatever the model says by then.

#include "Petal.h"
#include "engine/PageMode.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

class OrbModel;
class QPainter;

class SubChoices {
public:
    SubChoices(const OrbModel& model, const Petal& petal);

    // One half ring.
    struct Half {
        PageMode mode = PageMode::combined;
        double start = 0;
        double end = 0;
        double inner = 0;
        double outer = 0;
        bool isDisabled = false;
        bool isHovered = false;
        QString label;

        QPainterPath shape() const;
        // Draws around the orb centre at (0, 0), hover (0…1) being how far it shows hovered; frame
        // is the panel square the gradient spans. With opaqueOver a faded body is drawn opaque, as
        // it would look over that colour.
        void paint(QPainter& painter, const QRectF& frame, double hover,
                   const std::optional<QColor>& opaqueOver = std::nullopt) const;
    };

    // The half ring of mode between the two angles and radii.
    Half half(PageMode mode, double start, double end, double inner, double outer) const;
    // Merge first, then split: the order they are drawn in.
    std::array<Half, 2> halves() const;

    const Petal& armed() const { return petal; }

    // Draws both halves, each with its own hover share (merge first).
    void paint(QPainter& painter, const QRectF& frame, const std::array<double, 2>& hover,
               const std::optional<QColor>& opaqueOver = std::nullopt) const;

private:
    Petal petal;
    double outerRadius;
    std::optional<PageMode> hoveredMode;
    bool canSplit;
    QString mergeLabel;
    QString splitLabel;
};
