#pragma once
// The thumbnails and page counts of the merge-order window's files: each file's loaded once, in
// the background, on first request; what cannot be read counts one page and shows the file's icon.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class OrderPictures : public QObject {
    Q_OBJECT
public:
    explicit OrderPictures(QObject* parent = nullptr);

    // Starts the load of the file's thumbnail and page count unless it is loaded or loading.
    void load(const QString& path);

    const QHash<QString, QImage>& thumbs() const { return thumbnails; }
    const QHash<QString, int>& pages() const { return pageCounts; }
    const QSet<QString>& loading() const { return pending; }
    std::optional<QImage> thumb(const QString& path) const;
    // The loaded page count, 1 until loaded.
    int pageCount(const QString& path) const;

Q_SIGNALS:
    // The file's thumbnail and page count have come in.
    void loaded(const QString& path);

private:
    void finishLoad(const QString& path, const std::optional<QImage>& thumbnail, int pages);

    QHash<QString, QImage> thumbnails;
    QHash<QString, int> pageCounts;
    QSet<QString> pending;
};
