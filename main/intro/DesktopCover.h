#pragma once
// The fade-out where the window system cannot fade a window (no compositing manager): a picture
// of the desktop taken before the overlay came up is laid over it, growing from clear to solid,
// so the page fades into the desktop; then the overlay goes.

#include <QPixmap>
#include <QWidget>

class DesktopCover : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal level READ level WRITE setLevel)
public:
    DesktopCover(QPixmap desktop, QWidget* parent);

    qreal level() const { return shown; }
    // 0 clear, 1 the desktop picture alone.
    void setLevel(qreal level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap desktop;
    qreal shown = 0;
};
