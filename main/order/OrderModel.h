#pragma once
// The files of the merge-order window as a list model: one row per file, in the order shown and
// merged, with its name, thumbnail and page count. Rows change only as one row moving or as a
// new list; the thumbnails come from the pictures, which load a file when its card first asks.

#include "engine/SourceImage.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

class OrderPictures;

class OrderModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        // The file's path (QString).
        PathRole = Qt::UserRole + 1,
        // The file's page count (int), 1 until loaded.
        PageCountRole,
    };

    // The private drag type of the grid's cards; nothing outside the grid reads or writes it.
    static QString dragType() { return QStringLiteral("app.kelvara.order"); }

    // pictures serves the thumbnails (Qt::DecorationRole, a QImage once loaded) and page counts.
    OrderModel(std::vector<SourceImage> files, OrderPictures& pictures, QObject* parent = nullptr);

    const std::vector<SourceImage>& files() const { return list; }
    // A new list: the model resets.
    void setFiles(std::vector<SourceImage> files);
    // One file moves from row from to row to, counted after the move.
    void moveFile(int from, int to);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    // One line per row: it only marks the drag as the grid's, and is never read back.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    void pictureLoaded(const QString& path);

    std::vector<SourceImage> list;
    OrderPictures& pictures;
};
