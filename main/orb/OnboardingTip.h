#pragma once
// What the first-run bubble beside the orb says: a title and a line on what a click and a right
// click do. It draws no background; the bubble around it is the orb controller's, sized to the
// tip's ideal size.

#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

struct OnboardingTip {
    // Both texts from the catalogue, in the interface language in effect now.
    OnboardingTip();
    OnboardingTip(const QString& title, const QString& detail);

    QString title;
    QString detail;

    QSizeF idealSize() const;
    // Draws the tip with its top-left corner at topLeft.
    void paint(QPainter& painter, QPointF topLeft) const;
};
