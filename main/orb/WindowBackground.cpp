/*
 * Keeps a window's palette background in step with the appearance through a follower object
 * parented to that window. The first call creates the follower, later calls find it again, and
 * each call hands it the colour, which applies it at once.
 */
#include "WindowBackground.h"

#include <QPalette>
#include <QWidget>

namespace {

// Lives as a child of the window, so it follows the appearance exactly as long as the window
// exists.
class BackgroundFollower final : public QObject {
    Q_OBJECT
public:
    BackgroundFollower(QWidget* window, const ThemeColor& color)
        : QObject(window)
        , window(window)
        , color(color) {
        connect(&Appearance::instance(), &Appearance::changed, this, &BackgroundFollower::apply);
    }

    void setColor(const ThemeColor& c) {
        color = c;
        apply();
    }

    void apply() {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, color.resolve());
        window->setPalette(palette);
        // Child widgets do not paint their palette's background unless this is on.
        window->setAutoFillBackground(true);
    }

private:
    QWidget* window;
    ThemeColor color;
};

} // namespace

void useKelvaraBackground(QWidget* window, const ThemeColor& color) {
    if (!window) return;
    // Only direct children are searched: a nested widget may have a follower of its own, which
    // must not be recoloured instead.
    auto* follower = window->findChild<BackgroundFollower*>(QString(), Qt::FindDirectChildrenOnly);
    if (!follower) follower = new BackgroundFollower(window, color);
    follower->setColor(color);
}

#include "WindowBackground.moc"
