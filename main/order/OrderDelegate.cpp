/*
 * Paints an order card through a short-lived OrderCell filled from the model index, and draws the
 * drop bar as a rounded shape that dropBar computes. The delegate keeps no state between calls, so
 * what a card shows comes from the index, the option and the number passed in.
 */
#include "OrderDelegate.h"

#include "OrderCell.h"
#include "orb/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

OrderDelegate::OrderDelegate(QObject* parent)
    : QAbstractItemDelegate(parent) {}

void OrderDelegate::paintCard(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                              int number) const {
    OrderCell cell;
    cell.show(index, number);
    cell.setSelected(option.state.testFlag(QStyle::State_Selected));
    cell.paint(*painter, QPointF(option.rect.topLeft()));
}

void OrderDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    paintCard(painter, option, index, index.row() + 1);
}

QSize OrderDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return OrderCell::size;
}

// A gap 136 high gives a bar 100 high, from 6 below its top to 30 above its bottom; at 36 or less
// the height is held at 0 instead of turning negative.
QRectF OrderDelegate::dropBar(const QRectF& gap) {
    constexpr double width = 3;
    // From 30 above the cell's bottom (below which the name stands) to 6 below its top.
    const double height = std::max(gap.height() - 36, 0.0);
    return {gap.center().x() - width / 2, gap.bottom() - 30 - height, width, height};
}

void OrderDelegate::paintDropBar(QPainter* painter, const QRectF& gap) const {
    QPainterPath shape;
    shape.addRoundedRect(dropBar(gap), 1.5, 1.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape, Sky::appleBottom);
    painter->restore();
}
