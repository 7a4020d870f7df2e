#include "PreviewPanel.h"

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
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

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

PreviewPanel::PreviewPanel()
    : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(320, 240);
    resize(640, 520);
    useKelvaraBackground(this, Win::veil);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

PreviewPanel::~PreviewPanel() {
    endControl();
}

void PreviewPanel::makeKeyAndOrderFront(PreviewController* candidate) {
    if (candidate && candidate != m_controller && candidate->acceptsPreviewPanelControl(*this)) {
        endControl();
        m_controller = candidate;
        candidate->beginPreviewPanelControl(*this);
    }
    show();
    raise();
    activateWindow();
}

void PreviewPanel::orderOut() {
    hide();
    endControl();
}

void PreviewPanel::endControl() {
    PreviewController* was = m_controller;
    m_controller = nullptr;
    if (was) was->endPreviewPanelControl(*this);
    if (m_source == was) m_source = nullptr;
}

void PreviewPanel::setDataSource(PreviewController* source) {
    m_source = source;
}

void PreviewPanel::reloadData() {
    m_count = m_source ? std::max(m_source->numberOfPreviewItems(*this), 0) : 0;
    setCurrentIndex(m_current);
}

void PreviewPanel::setCurrentIndex(int index) {
    m_current = m_count > 0 ? std::clamp(index, 0, m_count - 1) : 0;
    showItem();
}

void PreviewPanel::showItem() {
    const std::optional<QString> url =
        m_source && m_count > 0 ? m_source->previewItemAt(*this, m_current) : std::nullopt;
    if (url == m_url && (m_picture || m_loading)) return;
    ++m_generation;
    m_url = url;
    m_picture.reset();
    m_icon = QImage();
    m_loading = false;
    setWindowTitle(url ? QFileInfo(*url).fileName() : QString());
    update();
    if (!url) return;

    m_loading = true;
    const quint64 generation = m_generation;
    const QString file = *url;
    whenFinished(QtConcurrent::run(QThreadPool::globalInstance(),
                                   [file] { return Thumbnail::make(file, previewPixels); }),
                 this, [this, generation](const QFuture<std::optional<QImage>>& done) {
                     if (m_generation != generation) return;
                     m_loading = false;
                     m_picture = done.result();
                     if (!m_picture && m_url)
                         m_icon = QFileIconProvider().icon(QFileInfo(*m_url)).pixmap(128).toImage();
                     update();
                 });
}

void PreviewPanel::keyPressEvent(QKeyEvent* event) {
    if (m_controller && m_controller->handlePreviewEvent(*this, *event)) return;
    switch (event->key()) {
    case Qt::Key_Escape:
        orderOut();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        setCurrentIndex(m_current - 1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        setCurrentIndex(m_current + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PreviewPanel::closeEvent(QCloseEvent* event) {
    endControl();
    QWidget::closeEvent(event);
}

void PreviewPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    if (m_picture && !m_picture->isNull()) {
        // Never drawn larger than its pixels, so small images stay sharp.
        QSizeF fitted = QSizeF(m_picture->size()) / devicePixelRatioF();
        if (fitted.width() > area.width() || fitted.height() > area.height())
            fitted.scale(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        QPainterPath shape;
        shape.addRect(target);
        elevation(painter, shape, 0.08, 0.1, 10, 4);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *m_picture);
        return;
    }
    if (!m_url || m_loading) return;
    // Nothing to show of the file: its icon and its name.
    const QSizeF icon(96, 96);
    const QPointF top(area.center().x() - icon.width() / 2, area.center().y() - icon.height());
    if (!m_icon.isNull()) painter.drawImage(QRectF(top, icon), m_icon);
    painter.setFont(uiFont(13));
    painter.setPen(Win::text.resolve());
    const QRectF line(area.left(), top.y() + icon.height() + 12, area.width(), 20);
    painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(painter.font())
                         .elidedText(QFileInfo(*m_url).fileName(), Qt::ElideMiddle, line.width()));
}
