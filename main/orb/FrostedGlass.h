#pragma once
// The disc's glass: a light, translucent wash shown only inside a shape. The desktop offers no
// blur of what lies behind a window that we could rely on, and grabbing the screen to fake one
// would copy other windows' contents, so the glass is the wash alone; it stays light in both
// appearances, like frosted glass over the desktop.
//
// The masked wash is made again only when its size (whole points), pixel ratio or shape changes,
// compared by equality of the shapes, never by a hash of them.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include <optional>

class QPainter;

class FrostedGlass {
public:
    // The colour of the wash.
    static QColor wash();

    // Brings the mask to the shape (in the glass's own coordinates, y down) and size; true when it
    // had to be made again.
    bool update(const QPainterPath& path, QSizeF size, double pixelRatio);
    // Draws the glass with its top-left corner at topLeft.
    void paint(QPainter& painter, QPointF topLeft) const;

    // How many times the mask was made; for tests of the cache.
    int maskBuilds() const { return builds; }

private:
    struct Key {
        int width = 0;
        int height = 0;
        int pixelRatio = 0;
        QPainterPath path;
        friend bool operator==(const Key&, const Key&) = default;
    };

    std::optional<Key> key;
    QImage glass;
    int builds = 0;
};
