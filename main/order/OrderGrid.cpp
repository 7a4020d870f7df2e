/*
 * Serves a session's files to the view as a flat list of rows and hands drops back to the session.
 * A drag runs from dragBegins through acceptDrop to order->move, while changes of the list come in
 * through moveRow and reload, which wrap the caller's change in the model signals that views
 * depend on.
 */
#include "OrderGrid.h"

#include "OrderCollectionView.h"
#include "OrderSession.h"
#include "engine/LS.h"

#include <QFileInfo>
#include <QMimeData>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace OrderGrid {

Coordinator::Coordinator(OrderSession* session, QObject* parent)
    : QAbstractListModel(parent)
    , order(session) {}

int Coordinator::rowCount(const QModelIndex& parent) const {
    // The guarded pointer turns null when the session is destroyed, and the list then reads as
    // empty. A valid parent gets 0 because rows have no children.
    if (parent.isValid() || !order) return 0;
    return int(order->entries().size());
}

QVariant Coordinator::data(const QModelIndex& index, int role) const {
    if (!order || !index.isValid() || index.row() >= int(order->entries().size())) return {};
    const QString name = QFileInfo(order->entries()[size_t(index.row())].source.path).fileName();
    switch (role) {
    case Qt::DisplayRole:
        return name;
    case Qt::ToolTipRole:
        // Tool tips take text that looks like markup as rich text; a file name is only text.
        return Qt::convertFromPlainText(name, Qt::WhiteSpaceNormal);
    case Qt::AccessibleTextRole:
        return QString::number(index.row() + 1) + QStringLiteral(". ") + name;
    default:
        return {};
    }
}

Qt::ItemFlags Coordinator::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList Coordinator::mimeTypes() const {
    return {dragType()};
}

QMimeData* Coordinator::mimeData(const QModelIndexList& indexes) const {
    QStringList positions;
    for (const QModelIndex& index : indexes)
        positions.append(QString::number(index.row()));
    auto* data = new QMimeData;
    data->setData(dragType(), positions.join(QLatin1Char('\n')).toUtf8());
    return data;
}

void Coordinator::dragBegins(std::vector<int> positions) {
    std::sort(positions.begin(), positions.end());
    dragged = std::move(positions);
}

bool Coordinator::acceptDrop(int to) {
    if (dragged.empty() || !order) return false;
    // Taken out before the move, so the drag is already over while the session changes its list,
    // and a second drop returns false.
    const std::vector<int> items = std::exchange(dragged, {});
    order->move(items, to);
    return true;
}

// Moving row 1 to 3 passes Qt 4, and moving 3 to 1 passes 1. The two positions must differ, since
// Qt refuses to move a row onto itself, and change must do its work between the two calls.
void Coordinator::moveRow(int from, int to, const std::function<void()>& change) {
    // Qt names the row in front of which the moved row lands, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    change();
    endMoveRows();
}

void Coordinator::reload(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
}

OrderCollectionView* make(OrderSession& session, QWidget* parent) {
    auto* view = new OrderCollectionView(parent);
    view->setOrder(&session);
    // Owned by the view, so the model lives as long as the view that shows it.
    view->setModel(new Coordinator(&session, view));
    view->setAccessibleName(L("PDF 합치기"));
    session.setGrid(view);
    return view;
}

} // namespace OrderGrid
