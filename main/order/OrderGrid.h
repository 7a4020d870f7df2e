#pragma once
// The grid of cards in the merge-order window: builds the collection view over a session, and
// the coordinator that serves it the session's files and keeps the drag in progress.

#include <QAbstractListModel>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class OrderCollectionView;
class OrderSession;
class QMimeData;
class QWidget;

namespace OrderGrid {

// The private drag type of the grid's cards; nothing outside the grid reads or writes it.
inline QString dragType() {
    return QStringLiteral("app.kelvara.order");
}

// The collection view's data source: one row per file of the session, in order, and the
// positions of the cards being dragged.
class Coordinator : public QAbstractListModel {
    Q_OBJECT
public:
    explicit Coordinator(OrderSession* session, QObject* parent = nullptr);

    OrderSession* session() const { return order; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    // One line per card with its position: it only marks the drag as this grid's, and is
    // never read back.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The drag of the given positions begins; it ends when it is dropped, cancelled or left.
    void dragBegins(std::vector<int> positions);
    void dragEnds() { dragged.clear(); }
    const std::vector<int>& draggedPositions() const { return dragged; }
    // Whether a drop in front of position to can be taken: only while a drag of this grid runs.
    bool canDrop() const { return !dragged.empty(); }
    // Moves the dragged cards in front of position to; false when no drag of this grid runs.
    bool acceptDrop(int to);

    // The session's files changed by change(): as one row moving from one position to another,
    // or as a new list.
    void moveRow(int from, int to, const std::function<void()>& change);
    void reload(const std::function<void()>& change);

private:
    QPointer<OrderSession> order;
    std::vector<int> dragged;
};

// The grid's view over the session, with the coordinator as its model, registered with the
// session as its grid.
OrderCollectionView* make(OrderSession& session, QWidget* parent = nullptr);

} // namespace OrderGrid
