/*
 * Loads a path's thumbnail and page count together on the thread pool and keeps both by path. load
 * marks the path as pending and starts the work; finishLoad removes the mark, stores the results
 * and then emits loaded, so a listener that asks back at once finds them. The containers are
 * touched on the main thread only and need no lock.
 */
#include "OrderPictures.h"

#include "Thumbnail.h"
#include "engine/ConversionError.h"
#include "engine/InputDetection.h"
#include "platform/WhenFinished.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int thumbnailPixels = 240;

struct Loaded {
    std::optional<QImage> thumbnail;
    int pages = 1;
};

// The page count of a PDF (1 when it cannot be read), 1 for anything else.
int countPages(const QString& path) {
    if (!ImageConverter::isPdf(path)) return 1;
    try {
        return ImageConverter::validate(path);
    } catch (const ConversionError&) {
        return 1;
    }
}

} // namespace

OrderPictures::OrderPictures(QObject* parent)
    : QObject(parent) {}

void OrderPictures::load(const QString& path) {
    // Drawing a card calls this each time, so a path that is loaded or under way must cost no more
    // than a lookup.
    if (thumbnails.contains(path) || pending.contains(path)) return;
    pending.insert(path);
    // The work touches nothing of this object; the results come back on the main thread, and
    // only while it is still there.
    const auto work = [path] { return Loaded{Thumbnail::make(path, thumbnailPixels), countPages(path)}; };
    whenFinished(QtConcurrent::run(QThreadPool::globalInstance(), work), this,
                 [this, path](const QFuture<Loaded>& done) {
                     const Loaded& result = done.result();
                     finishLoad(path, result.thumbnail, result.pages);
                 });
}

void OrderPictures::finishLoad(const QString& path, const std::optional<QImage>& thumbnail, int pages) {
    pending.remove(path);
    QImage image = thumbnail.value_or(QImage());
    // No thumbnail could be made, so the file's icon stands in. It is made here, not in the work,
    // because a QPixmap belongs to the main thread. Stored like a thumbnail, it also keeps load
    // from trying the file again.
    if (image.isNull()) image = QFileIconProvider().icon(QFileInfo(path)).pixmap(64).toImage();
    thumbnails.insert(path, image);
    pageCounts.insert(path, pages);
    Q_EMIT loaded(path);
}

std::optional<QImage> OrderPictures::thumb(const QString& path) const {
    const auto found = thumbnails.constFind(path);
    if (found == thumbnails.constEnd()) return std::nullopt;
    return *found;
}

int OrderPictures::pageCount(const QString& path) const {
    return pageCounts.value(path, 1);
}
