#pragma once
// A stretch of a window in one of the theme's colours that also draws what stands behind some of
// its children (their cards, a button's face), so the shadows can spill past the children's edges.

#include "orb/ThemeColor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

class WindowBand : public QWidget {
public:
    // Paints what stands behind a child, given the child's frame in the band.
    using Backing = std::function<void(QPainter&, const QRectF&)>;

    WindowBand(const ThemeColor& color, QWidget* parent);

    // A group card of the given corner radius behind child.
    void backCard(QWidget* child, double cornerRadius = 10);
    void back(QWidget* child, Backing backing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Backed {
        QPointer<QWidget> child;
        Backing backing;
    };
    ThemeColor color;
    std::vector<Backed> backed;
};
