#pragma once
// The picture being cropped: the shown image's preview fitted into a 440-point box, rounded and
// lifted, dimmed outside the crop frame, with the frame, its thirds and its corner brackets.
// Drags on the picture go to the session; the frame glides to a new place the session gives it
// (a ratio chosen) and follows drags at once.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class CropSession;
class QVariantAnimation;

class CropCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int box = 440;

    explicit CropCanvas(CropSession* session, QWidget* parent = nullptr);

    // The shown size of an image of size pixels: its longer side 440 points, each side whole
    // and at least one point.
    static QSizeF shownSize(QSizeF size);
    // The length of each arm of a corner bracket of a frame of that size, in points.
    static double armLength(QSizeF frame);
    // The picture's rectangle in the canvas.
    QRectF pictureRect() const;
    // The frame as drawn now, in unit coordinates.
    QRectF displayedRect() const { return displayed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow();
    // The preview at the picture's size in device pixels.
    const QImage& fitted(QSize pixels);

    CropSession* session;
    QRectF displayed;
    int shownIndex = 0;
    QVariantAnimation* glide;
    bool dragging = false;
    QPointF dragStart;
    QImage scaled;
    qint64 scaledFrom = 0;
};
