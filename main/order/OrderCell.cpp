/*
 * Lays out and draws one file's cell: card, picture, number badge, page count and name. Showing an
 * entry gathers its texts and picture from the session and works out the frames that depend on
 * text width; painting then uses these stored values, so an entry has to be shown first. Frames
 * are relative to the cell's top left corner, and painting shifts the painter to the cell's
 * origin.
 */
#include "OrderCell.h"

#include "engine/LS.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// The cell's geometry is given with y up from the bottom edge of the view that holds a frame;
// drawing is y down.
QRectF flipped(const QRectF& upFrame, double holderHeight) {
    // A rectangle's top in y-down terms is the holder's height less its upper edge in y-up terms.
    // The card, 138 high from 26 up, starts 164 above the cell's bottom.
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

void OrderCell::show(const OrderSession::Entry& entry, int number, const OrderSession& session) {
    const QString& url = entry.source.path;
    m_picture = session.thumb(url);
    m_name = QFileInfo(url).fileName();

    const int pages = session.pageCount(url);
    // The count appears from two pages on.
    m_pagesHidden = pages < 2;
    m_pagesText = L(LS::format("%@쪽", pages));
    const double width = QFontMetricsF(pagesFont()).horizontalAdvance(m_pagesText) + 10;
    const QRectF card = cardFrame();
    // Flipped within the card, not the cell, then moved to the card's place: the top falls at 138
    // - 6 - 16 = 116, putting the plate in the lower right corner.
    m_pagesFrame =
        flipped(QRectF(card.width() - width - pagesMargin, pagesMargin, width, pagesHeight), card.height())
            .translated(card.topLeft());

    setNumber(number);
    m_accessible = QString::number(number) + QStringLiteral(". ") + m_name;
}

void OrderCell::setNumber(int number) {
    // The text goes in first because the badge's width, used for the frame below, follows from it.
    m_badge.setText(QString::number(number));
    const QRectF card = cardFrame();
    // With a badge 20 high, y is 138 - 20 - 6 = 112 from the bottom, which flips to 6 below the
    // card's top.
    const QRectF up(badgeMargin, card.height() - m_badge.size().height() - badgeMargin,
                    m_badge.size().width(), m_badge.size().height());
    m_badge.setOrigin(flipped(up, card.height()).translated(card.topLeft()).topLeft());
}

void OrderCell::paint(QPainter& painter, QPointF origin) const {
    painter.save();
    painter.translate(origin);
    m_card.paint(painter, cardFrame());

    if (m_picture && !m_picture->isNull()) {
        const QRectF box = pictureFrame();
        QSizeF fitted = QSizeF(m_picture->size()) / m_picture->devicePixelRatio();
        // Fits the picture whole into the box, enlarging small ones too; the side that falls short
        // is centred by the target below.
        fitted.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *m_picture);
    }

    m_badge.paint(painter);

    if (!m_pagesHidden) {
        QPainterPath plate;
        plate.addRoundedRect(m_pagesFrame, 5, 5);
        // Set again here because the card and the badge each restore the painter's state, dropping
        // their own hint.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(plate, Win::card.withOpacity(0.92).resolve());
        painter.setFont(pagesFont());
        painter.setPen(Win::text.withOpacity(0.65).resolve());
        painter.drawText(m_pagesFrame, Qt::AlignCenter | Qt::TextSingleLine, m_pagesText);
    }

    painter.setFont(nameFont());
    painter.setPen(Win::text.resolve());
    const QRectF line = nameFrame();
    // Cutting in the middle keeps both the start of a long name and its extension in view.
    const QString shown = QFontMetricsF(painter.font()).elidedText(m_name, Qt::ElideMiddle, line.width());
    painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
}
