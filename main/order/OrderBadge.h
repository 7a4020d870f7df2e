#pragma once
// The position number on a card: a blue capsule 20 high and at least 20 wide, widened to fit
// its number.

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

class OrderBadge {
public:
    static constexpr double height = 20;

    OrderBadge();

    const QString& text() const { return label; }
    // Sets the number text and sizes the badge to it.
    void setText(const QString& text);

    QSizeF size() const { return {width, height}; }
    // Where the badge sits, in the coordinates it is drawn in.
    QPointF origin() const { return at; }
    void setOrigin(QPointF origin) { at = origin; }
    QRectF frame() const { return {at, size()}; }

    void paint(QPainter& painter) const;

    static QFont font();

private:
    QString label;
    double width = height;
    double labelHeight = 0;
    QPointF at;
};
