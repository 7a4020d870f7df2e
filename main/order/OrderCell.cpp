#include "OrderCell.h"

#include "OrderModel.h"
#include "engine/LS.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"

#include <QFontMetricsF>
#include <QModelIndex>
#include <QPainter>
#include <QPainterPath>

namespace {

// The cell's geometry is given with y up from the bottom edge of the view that holds a frame;
// drawing is y down.
QRectF flipped(const QRectF& upFrame, double holderHeight) {
    return {upFrame.x(), holderHeight - upFrame.y() - upFrame.height(), upFrame.width(), upFrame.height()};
}

constexpr double cardY = 26;
constexpr double cardHeight = 138;
constexpr double badgeMargin = 6;
constexpr double pagesMargin = 6;
constexpr double pagesHeight = 16;

} // namespace

QRectF OrderCell::cardFrame() {
    return flipped(QRectF(0, cardY, size.width(), cardHeight), size.height());
}

QRectF OrderCell::pictureFrame() {
    return cardFrame().adjusted(8, 8, -8, -8);
}

QRectF OrderCell::nameFrame() {
    return flipped(QRectF(0, 4, size.width(), 16), size.height());
}

QFont OrderCell::nameFont() {
    return uiFont(11.5);
}

QFont OrderCell::pagesFont() {
    return uiFont(10.5, QFont::DemiBold);
}

void OrderCell::show(const QModelIndex& index, int number) {
    const QVariant picture = index.data(Qt::DecorationRole);
    thumbnail = picture.isValid() ? std::optional<QImage>(picture.value<QImage>()) : std::nullopt;
    fileName = index.data(Qt::DisplayRole).toString();

    const int pages = index.data(OrderModel::PageCountRole).toInt();
    pagesLabelHidden = pages < 2;
    pagesLabel = L(LS::format("%@쪽", pages));
    const double width = QFontMetricsF(pagesFont()).horizontalAdvance(pagesLabel) + 10;
    const QRectF card = cardFrame();
    pagesLabelFrame =
        flipped(QRectF(card.width() - width - pagesMargin, pagesMargin, width, pagesHeight), card.height())
            .translated(card.topLeft());

    setNumber(number);
    spokenLabel = QString::number(number) + QStringLiteral(". ") + fileName;
}

void OrderCell::setNumber(int number) {
    numberBadge.setText(QString::number(number));
    const QRectF card = cardFrame();
    const QRectF up(badgeMargin, card.height() - numberBadge.size().height() - badgeMargin,
                    numberBadge.size().width(), numberBadge.size().height());
    numberBadge.setOrigin(flipped(up, card.height()).translated(card.topLeft()).topLeft());
}

void OrderCell::paint(QPainter& painter, QPointF origin) const {
    painter.save();
    painter.translate(origin);
    face.paint(painter, cardFrame());

    if (thumbnail && !thumbnail->isNull()) {
        const QRectF box = pictureFrame();
        QSizeF fitted = QSizeF(thumbnail->size()) / thumbnail->devicePixelRatio();
        fitted.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *thumbnail);
    }

    numberBadge.paint(painter);

    if (!pagesLabelHidden) {
        QPainterPath plate;
        plate.addRoundedRect(pagesLabelFrame, 5, 5);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(plate, Win::card.withOpacity(0.92).resolve());
        painter.setFont(pagesFont());
        painter.setPen(Win::text.withOpacity(0.65).resolve());
        painter.drawText(pagesLabelFrame, Qt::AlignCenter | Qt::TextSingleLine, pagesLabel);
    }

    painter.setFont(nameFont());
    painter.setPen(Win::text.resolve());
    const QRectF line = nameFrame();
    const QString shown = QFontMetricsF(painter.font()).elidedText(fileName, Qt::ElideMiddle, line.width());
    painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
}
