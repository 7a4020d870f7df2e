/*
 * Shows one row of a list model as a large picture in a floating window. Opening the panel,
 * stepping with the arrow keys and setting the index all lead to showItem, which reads the row's
 * path, drops the old picture and starts a load on the thread pool. The finished load stores its
 * picture and asks for a repaint. A generation number ties a load to the item it was started for,
 * so a late result for an earlier item is dropped. Painting picks between the picture, an empty
 * panel while loading, and the file's icon with its name.
 */
#include "PreviewPanel.h"

#include "OrderModel.h"
#include "Thumbnail.h"
#include "orb/CardStyle.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"
#include "orb/WindowBackground.h"
#include "platform/WhenFinished.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Becomes null by itself when the panel is destroyed, so shared() then makes a new one and
// existing() returns null instead of a dangling pointer.
QPointer<PreviewPanel> panel;

// The longer side of a preview picture, in pixels: sharp in a large panel on a dense screen.
constexpr int previewPixels = 1600;
constexpr double margin = 20;

} // namespace

PreviewPanel& PreviewPanel::shared() {
    if (!panel) panel = new PreviewPanel;
    return *panel;
}

PreviewPanel* PreviewPanel::existing() {
    return panel;
}

// Closing only hides the panel, as it is not set to be deleted on close; the same object serves
// the next open().
PreviewPanel::PreviewPanel()
    : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(320, 240);
    resize(640, 520);
    useKelvaraBackground(this, Win::veil);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

PreviewPanel::~PreviewPanel() = default;

// The row count is taken once here and limits the stepping until the next call. A panel already
// visible only changes its content: it is neither moved nor raised.
void PreviewPanel::open(QWidget* owner, const QAbstractItemModel* model, int row) {
    opener = owner;
    files = model;
    count = model ? model->rowCount() : 0;
    setCurrentIndex(row);
    if (isVisible()) return;
    placeOver(owner);
    show();
    raise();
    activateWindow();
}

void PreviewPanel::placeOver(const QWidget* owner) {
    const QWidget* over = owner ? owner->window() : nullptr;
    if (!over) return;
    QRect frame = frameGeometry();
    // Never shown yet, the panel knows no frame of its own: it will get one like its owner's.
    if (frame.size() == size()) frame.setSize(size() + over->frameGeometry().size() - over->size());
    frame.moveCenter(over->frameGeometry().center());
    if (const QScreen* screen = over->screen()) {
        // Within the screen's free area; a panel larger than it keeps its top-left corner there.
        const QRect area = screen->availableGeometry();
        // The right edge of a QRect is left + width - 1, hence the + 1. In an area from 0 to 1919,
        // a frame 660 wide may start at 1260 at most; one 2000 wide gives -80, which the outer max
        // brings back to 0.
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    }
    move(frame.topLeft());
}

// The path and picture stay, so opening the same file again shows it without a new load.
void PreviewPanel::forget() {
    opener = nullptr;
    files = nullptr;
}

void PreviewPanel::setCurrentIndex(int index) {
    // Steps beyond an end stay on it: with 5 rows, -1 becomes 0 and 5 becomes 4. The empty list is
    // kept away from clamp, whose upper bound must not lie below the lower one.
    current = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    showItem();
}

void PreviewPanel::showItem() {
    std::optional<QString> file;
    if (files && current < count) {
        const QVariant shown = files->index(current, 0).data(OrderModel::PathRole);
        if (shown.isValid()) file = shown.toString();
    }
    // Pressing an arrow at the end of the list thus restarts nothing, while a file that gave no
    // picture is tried again.
    if (file == path && (loaded || loading)) return;
    // Raised even when there is no file to show, so that a load still running for the previous
    // item cannot fill the emptied panel.
    ++generation;
    path = file;
    loaded.reset();
    fileIcon = QImage();
    loading = false;
    setWindowTitle(file ? QFileInfo(*file).fileName() : QString());
    update();
    if (!file) return;

    loading = true;
    const quint64 started = generation;
    // The worker gets its own copy of the path and touches no member of the panel, which may move
    // on to another file meanwhile.
    whenFinished(QtConcurrent::run(QThreadPool::globalInstance(),
                                   [file = *file] { return Thumbnail::make(file, previewPixels); }),
                 this, [this, started](const QFuture<std::optional<QImage>>& done) {
                     if (generation != started) return;
                     loading = false;
                     loaded = done.result();
                     if (!loaded && path)
                         fileIcon = QFileIconProvider().icon(QFileInfo(*path)).pixmap(128).toImage();
                     update();
                 });
}

void PreviewPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        setCurrentIndex(current - 1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        setCurrentIndex(current + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PreviewPanel::closeEvent(QCloseEvent* event) {
    forget();
    QWidget::closeEvent(event);
}

void PreviewPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    if (loaded && !loaded->isNull()) {
        // Never drawn larger than its pixels, so small images stay sharp.
        QSizeF fitted = QSizeF(loaded->size()) / devicePixelRatioF();
        // Sizes here are in device-independent units: at a pixel ratio of 2, a 1600 x 800 picture
        // measures 800 x 400, and an area of 600 x 480 brings it down to 600 x 300.
        if (fitted.width() > area.width() || fitted.height() > area.height())
            fitted.scale(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        QPainterPath shape;
        shape.addRect(target);
        elevation(painter, shape, 0.08, 0.1, 10, 4);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *loaded);
        return;
    }
    // While loading, only the background shows, so the icon does not flash up before each picture.
    if (!path || loading) return;
    // Nothing to show of the file: its icon and its name.
    const QSizeF icon(96, 96);
    // The icon stands on the area's centre line: with that line at y = 260 its top is at 164, and
    // the name starts at 164 + 96 + 12 = 272.
    const QPointF top(area.center().x() - icon.width() / 2, area.center().y() - icon.height());
    if (!fileIcon.isNull()) painter.drawImage(QRectF(top, icon), fileIcon);
    painter.setFont(uiFont(13));
    painter.setPen(Win::text.resolve());
    const QRectF line(area.left(), top.y() + icon.height() + 12, area.width(), 20);
    painter.drawText(
        line, Qt::AlignCenter | Qt::TextSingleLine,
        QFontMetricsF(painter.font()).elidedText(QFileInfo(*path).fileName(), Qt::ElideMiddle, line.width()));
}
