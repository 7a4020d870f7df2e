/*
 * Keeps the files in one vector whose index is the row and answers the view from it. Drawing
 * drives the loading: a request for the decoration starts the picture's load, and once
 * OrderPictures reports the path, pictureLoaded announces the rows that show it, so the view asks
 * again. setFiles and moveFile change the vector between Qt's begin and end calls, which keep
 * views and persistent indexes in step with it.
 */
#include "OrderModel.h"

#include "OrderPictures.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTextDocument>

OrderModel::OrderModel(std::vector<SourceImage> files, OrderPictures& pictures, QObject* parent)
    : QAbstractListModel(parent)
    , list(std::move(files))
    , pictures(pictures) {
    connect(&pictures, &OrderPictures::loaded, this, &OrderModel::pictureLoaded);
}

void OrderModel::setFiles(std::vector<SourceImage> files) {
    beginResetModel();
    list = std::move(files);
    endResetModel();
}

void OrderModel::moveFile(int from, int to) {
    const int count = int(list.size());
    // Qt refuses to move a row onto its own place, and a row outside the list would reach past the
    // vector; both end here with no signal sent.
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
    // Qt names the row in front of which the moved row lands, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    // The target counts rows after the removal, so the insert needs no correction. Moving row 0 to
    // 2 in A B C D announces 3, leaves B C D after the erase and inserts at 2: B C A D.
    SourceImage moved = std::move(list[size_t(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moved));
    endMoveRows();
}

int OrderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(list.size());
}

QVariant OrderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(list.size())) return {};
    const QString& path = list[size_t(index.row())].path;
    switch (role) {
    case Qt::DisplayRole:
        return QFileInfo(path).fileName();
    case Qt::ToolTipRole:
        // Tool tips take text that looks like markup as rich text; a file name is only text.
        return Qt::convertFromPlainText(QFileInfo(path).fileName(), Qt::WhiteSpaceNormal);
    case Qt::AccessibleTextRole:
        return QString::number(index.row() + 1) + QStringLiteral(". ") + QFileInfo(path).fileName();
    case Qt::DecorationRole: {
        // Asked for when a card is drawn: the file loads then, once.
        pictures.load(path);
        // Still empty right after a first request, since the result arrives later.
        const auto thumbnail = pictures.thumb(path);
        return thumbnail ? QVariant(*thumbnail) : QVariant();
    }
    case PathRole:
        return path;
    case PageCountRole:
        return pictures.pageCount(path);
    default:
        return {};
    }
}

Qt::ItemFlags OrderModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList OrderModel::mimeTypes() const {
    return {dragType()};
}

QMimeData* OrderModel::mimeData(const QModelIndexList& indexes) const {
    QStringList rows;
    for (const QModelIndex& index : indexes)
        rows.append(QString::number(index.row()));
    auto* data = new QMimeData;
    data->setData(dragType(), rows.join(QLatin1Char('\n')).toUtf8());
    return data;
}

void OrderModel::pictureLoaded(const QString& path) {
    // The search goes on after a match because a path may stand in several rows; a path no longer
    // listed changes nothing.
    for (int row = 0; row < int(list.size()); ++row)
        if (list[size_t(row)].path == path) {
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole, PageCountRole});
        }
}
