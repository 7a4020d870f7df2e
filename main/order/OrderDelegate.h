#pragma once
// Draws the merge-order grid: each row of the order model as a numbered card, and the bar that
// shows where dragged cards will land, a thin blue rounded bar standing in the gap in front of
// the card the drop goes before.

#include <QAbstractItemDelegate>
#include <QRectF>

class OrderDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    explicit OrderDelegate(QObject* parent = nullptr);

    // The card of the row with its badge showing number, in option.rect, selected by its state.
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   int number) const;
    // The card with its badge showing its position.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The bar inside a gap of the given frame (as wide as the gap between cards, as high as a cell).
    static QRectF dropBar(const QRectF& gap);
    void paintDropBar(QPainter* painter, const QRectF& gap) const;
};
