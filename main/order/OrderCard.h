#pragma once
// The rounded card behind a file's picture: the card colour with a soft shadow, and a blue edge
// when the card is selected.

#include <QRectF>

class QPainter;

class OrderCard {
public:
    static constexpr double cornerRadius = 8;
    static constexpr double borderWidth = 2;

    bool isSelected() const { return selected; }
    void setSelected(bool on) { selected = on; }

    // Draws the card filling frame, its shadow below it.
    void paint(QPainter& painter, const QRectF& frame) const;

private:
    bool selected = false;
};
