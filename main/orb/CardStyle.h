#pragma once
// The raised look of the windows: two-layer shadows, cards and the hairline under a title bar.
// Painter helpers for views that draw themselves, and GroupCard for windows built of widgets.
//
// Corners are circular arcs (QPainterPath::addRoundedRect), standing in for continuous corners.

#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class QPainter;

// The two shadows under a shape: a contact shadow (opacity contact, radius 0.6, 0.5 down) and
// around it an ambient one (opacity ambient, the given radius, y down), both of Shade::ink. Paint
// the shape itself afterwards; the ambient shadow is taken of the shape alone, since the faint
// contact shadow adds nothing visible to it.
void elevation(QPainter& painter, const QPainterPath& shape, double contact, double ambient, double radius,
               double y);

// A card exactly filling rect: Win::card with the shadows of elevation(0.08, 0.04, 5, 4) and an
// edge of Win::line at 0.07, 0.5 wide, centred on the outline. A radius of 0 gives square corners.
void paintGroupCard(QPainter& painter, const QRectF& rect, double cornerRadius = 10);

// A line 0.5 high along the top of rect, of Win::line at 0.08.
void paintTitlebarHairline(QPainter& painter, const QRectF& rect);

// A widget drawn as a card behind its children. Its contents margins leave room for the shadows,
// so the card is its contents rectangle; lay the children out inside it as usual.
class GroupCard : public QWidget {
    Q_OBJECT
public:
    explicit GroupCard(QWidget* parent = nullptr, double cornerRadius = 10);
    double cornerRadius() const { return radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius;
};
