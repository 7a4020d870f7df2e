/*
 * Holds the images being cropped, one frame for each, the shown index and the output choices, and
 * announces changes through changed(). The list, the frames and the file sizes share one index and
 * must stay the same length. A chosen ratio or a completed typed size refits every frame, while a
 * drag alters only the shown one. Previews and saves run on the thread pool, and their results
 * come back through whenFinished() to update the session. A save takes only the images that
 * isChanged() picks.
 */
#include "CropSession.h"

#include "CropChoices.h"
#include "CropPreview.h"
#include "CropSave.h"
#include "engine/ConversionError.h"
#include "engine/ImageCrop.h"
#include "engine/ImageEncoding.h"
#include "engine/InputDetection.h"
#include "engine/OutputNames.h"
#include "engine/SaveLocation.h"
#include "platform/WhenFinished.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

CropSession::CropSession(std::vector<Item> items, QObject* parent)
    : QObject(parent)
    , list(std::move(items)) {
    // list.front() below needs at least one item.
    Q_ASSERT(!list.empty());
    for (const Item& item : list)
        fileSizes.push_back(ImageConverter::fileSize(item.path));

    // The choices go straight into the members, not through the setters, so restoring them stores
    // nothing again and emits no signal.
    const CropChoices stored = CropChoices::stored(list.front().path, formats());
    aspect = stored.ratio;
    typedWidth = stored.widthText;
    typedHeight = stored.heightText;
    chosenFormat = stored.format;
    chosenLimit = stored.limit;

    // The stored numbers lock the rectangles of a custom ratio only when both are there.
    std::optional<double> lock = CropRatios::value(aspect);
    if (aspect == CropRatio::custom) {
        const auto width = CropChoices::number(typedWidth), height = CropChoices::number(typedHeight);
        // 1920 and 1080 lock the frames to about 1.778.
        if (width && height) lock = double(*width) / *height;
    }
    for (const Item& item : list)
        frames.push_back(lock ? CropGeometry::fitted(QRectF(0, 0, 1, 1), *lock, item.size)
                              : QRectF(0, 0, 1, 1));
    loadPreview();
}

std::shared_ptr<CropSession> CropSession::create(std::vector<Item> items) {
    // The last shared pointer may be dropped inside one of the session's own signals, so deletion
    // waits for the event loop.
    return std::shared_ptr<CropSession>(new CropSession(std::move(items)),
                                        [](CropSession* session) { session->deleteLater(); });
}

CropSession::~CropSession() {
    // The waiting task's body uses this session.
    sizeTask.cancel();
}

void CropSession::setWidthText(const QString& text) {
    // target() sees the new text at once; storing it and refitting the frames wait for the pause
    // in sizeEdited().
    typedWidth = text;
    sizeEdited();
    Q_EMIT changed();
}

void CropSession::setHeightText(const QString& text) {
    typedHeight = text;
    sizeEdited();
    Q_EMIT changed();
}

CropSession::Target CropSession::target() const {
    // The typed texts are kept under other ratios but count only under custom.
    if (aspect != CropRatio::custom) return {};
    return {CropChoices::number(typedWidth), CropChoices::number(typedHeight)};
}

std::optional<double> CropSession::lockedRatio() const {
    const Target typed = target();
    // With just one number typed the ratio stays free, since custom has no value of its own.
    if (typed.width && typed.height) return double(*typed.width) / *typed.height;
    return CropRatios::value(aspect);
}

QSize CropSession::resultSize() const {
    return outputSizeOf(size_t(shown));
}

bool CropSession::isOversized() const {
    for (size_t i = 0; i < list.size(); ++i) {
        // Unchanged images are not written, so their size does not block a save.
        if (!isChanged(int(i))) continue;
        const QSize out = outputSizeOf(i);
        // Multiplied in 64 bits: 60000 × 40000 is 2.4 billion, more than an int holds.
        if (qint64(out.width()) * out.height() > ImageConverter::maxPixels) return true;
    }
    return false;
}

QSize CropSession::outputSizeOf(size_t item) const {
    const Target typed = target();
    return ImageConverter::croppedSize(frames[item], list[item].size.toSize(), typed.width, typed.height);
}

ImageFormat CropSession::outputFormat() const {
    return ImageConverter::cropFormat(current().path, chosenFormat);
}

bool CropSession::isChanged(int item) const {
    const Target typed = target();
    // A typed number applies to all images, so it marks each of them as changed.
    if (typed.width || typed.height) return true;
    if (!CropGeometry::isWhole(frames[size_t(item)])) return true;
    const QString& path = list[size_t(item)].path;
    // Choosing the format the image would get anyway is no change.
    if (chosenFormat && *chosenFormat != ImageConverter::cropFormat(path, std::nullopt)) return true;
    // A limit of 500,000 bytes changes a file of 800,000 but not one of 300,000. The result
    // depends on fileSizes being current, which is why save() reads them again.
    return chosenLimit && *chosenLimit < fileSizes[size_t(item)];
}

int CropSession::changedCount() const {
    int count = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (isChanged(int(i))) ++count;
    return count;
}

void CropSession::setRatio(CropRatio ratio) {
    // Set first, because lockedRatio() reads it. Free has no ratio and leaves the frames as they
    // are.
    aspect = ratio;
    CropChoices::storeRatio(ratio);
    if (const auto lock = lockedRatio()) refit(*lock);
    Q_EMIT changed();
}

void CropSession::setFormat(std::optional<ImageFormat> format) {
    chosenFormat = format;
    CropChoices::storeFormat(format);
    Q_EMIT changed();
}

void CropSession::setLimit(std::optional<qint64> limit) {
    chosenLimit = limit;
    CropChoices::storeLimit(limit);
    Q_EMIT changed();
}

void CropSession::askLimit() {
    // The answer comes back later through answerLimit().
    Q_EMIT limitRequested(outputFormat(), chosenLimit);
}

void CropSession::answerLimit(std::optional<qint64> bytes) {
    Q_EMIT changed();
    // Without bytes the limit stays as it was; changed() has gone out regardless, so listeners
    // read the kept value again.
    if (bytes) setLimit(*bytes);
}

void CropSession::step(int delta) {
    const int next = shown + delta;
    // Stepping past either end does nothing. setIndex() does not check its index, so the check
    // belongs here.
    if (next < 0 || next >= int(list.size())) return;
    setIndex(next);
}

void CropSession::setIndex(int index) {
    // Must come before loadPreview(), which loads whichever image is shown.
    shown = index;
    loadPreview();
    Q_EMIT currentChanged(ConversionError::fileName(current().path));
    Q_EMIT changed();
}

void CropSession::loadPreview() {
    const int item = shown;
    if (const auto found = cache.constFind(item); found != cache.constEnd()) {
        picture = *found;
        return;
    }
    // The picture is empty until the load ends, so the previous image is not shown in its place.
    picture = QImage();
    // The worker gets its own copy of the path and touches nothing of the session.
    const QString path = current().path;
    // Earlier loads go on when the user steps on: their results still fill the cache.
    whenFinished(QtConcurrent::run(QThreadPool::globalInstance(),
                                   [path] { return CropPreview::make(path, previewPixels); }),
                 this, [this, item](const QFuture<std::optional<QImage>>& done) {
                     // A failed load is not cached, so coming back to that image tries again.
                     const std::optional<QImage> image = done.result();
                     if (image)
                         cache.insert(item, *image);
                     else
                         cache.remove(item);
                     // The user may have stepped on: a load of image 0 that ends while image 1 is
                     // shown fills the cache but leaves the picture alone.
                     if (shown != item) return;
                     picture = image.value_or(QImage());
                     Q_EMIT changed();
                 });
}

void CropSession::dragChanged(QPointF start, QPointF location, QSizeF shownSize) {
    // A picture shown without area takes no drags.
    if (!(shownSize.width() > 0 && shownSize.height() > 0)) return;
    QRectF& frame = frames[size_t(shown)];
    // The first call of a drag fixes its mode and anchor, and later calls reuse them. A press that
    // takes hold of nothing leaves the drag empty.
    if (!drag) {
        dragStart = frame;
        drag = CropGeometry::grab(frame, start, shownSize);
        if (!drag) return;
    }
    // A move is measured from the frame as it was at the press, so the whole distance is applied
    // once and not added up call by call. A resize needs only the fixed anchor, and the present
    // frame to settle which side it lies on.
    if (drag->kind == DragMode::Kind::move)
        frame.moveTopLeft(CropGeometry::moved(dragStart, start, location, shownSize));
    else
        frame =
            CropGeometry::resized(frame, drag->anchor, location, shownSize, current().size, lockedRatio());
    Q_EMIT changed();
}

void CropSession::dragEnded() {
    // Otherwise the next press would carry on with the old mode and anchor.
    drag.reset();
}

void CropSession::sizeEdited() {
    // Each edit restarts the wait, so typing 1920 digit by digit applies the size once, after the
    // last digit.
    sizeTask.cancel();
    sizeTask = MainTask::start(this, [this]() -> MainTask::Body {
        const bool due = co_await MainTask::sleep(sizeDelay);
        if (!due) co_return;
        applySize();
    });
}

void CropSession::applySize() {
    // Runs when the wait ends, or earlier from save(). The task is cleared first so that the size
    // is not applied a second time.
    sizeTask.cancel();
    sizeTask = MainTask();
    const Target typed = target();
    CropChoices::storeSize(typed.width, typed.height);
    if (typed.width && typed.height)
        if (const auto lock = lockedRatio()) refit(*lock);
    Q_EMIT changed();
}

void CropSession::refit(double ratio) {
    // The same ratio gives each image a different unit rectangle, because it depends on the
    // image's own size. The centre is kept as far as the edges allow, but the old frame's size is
    // not.
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = CropGeometry::fitted(frames[i], ratio, list[i].size);
}

std::optional<QString> CropSession::destination() const {
    return SaveLocation::resolved().destination;
}

void CropSession::save() {
    // A size still waiting is applied now, so the frames match the typed numbers before they are
    // copied.
    if (isSizePending()) applySize();
    // The files may have changed since the window opened.
    for (size_t i = 0; i < list.size(); ++i)
        fileSizes[i] = ImageConverter::fileSize(list[i].path);
    // Refused while another save runs, when no image is changed, or when a result would have too
    // many pixels. It follows the size refresh, since changedCount() compares the limit with the
    // file sizes.
    if (busy || changedCount() == 0 || isOversized()) return Q_EMIT saveRefused();
    // Blocks a second save until finish() clears it.
    busy = true;

    // Paths and frames are copied, so later edits do not reach the running save.
    std::vector<CropSave::Work> work;
    for (size_t i = 0; i < list.size(); ++i)
        if (isChanged(int(i))) work.push_back({list[i].path, frames[i]});
    const Target typed = target();
    const ImageConverter::CropOptions options{
        .width = typed.width,
        .height = typed.height,
        .format = chosenFormat,
        .limit = chosenLimit,
        .destination = destination(),
    };
    Q_EMIT changed();

    // The save keeps the session, when a shared pointer owns it, until it has finished.
    const std::shared_ptr<CropSession> keep = weak_from_this().lock();
    const QPointer<CropSession> self(this);
    // When the callback keeps the session alive, the application serves as context, so the report
    // does not hang on the session's other owners.
    QObject* context = keep ? QCoreApplication::instance() : static_cast<QObject*>(this);
    whenFinished(CropSave::start(std::move(work), options), context,
                 [keep, self](const QFuture<CropSave::Outcome>& done) {
                     // A session no shared pointer owns may be gone by now; then nothing is
                     // reported.
                     CropSession* session = keep ? keep.get() : self.data();
                     if (!session) return;
                     const CropSave::Outcome& outcome = done.result();
                     session->finish(outcome.outputs, outcome.messages);
                 });
}

void CropSession::finish(const QStringList& outputs, const std::vector<JobMessage>& messages) {
    // Cleared before the signals, so a listener already finds the session ready for another save.
    busy = false;
    Q_EMIT changed();
    Q_EMIT saveFinished(outputs, messages);
}

const std::vector<ImageFormat>& CropSession::formats() {
    static const std::vector<ImageFormat> offered = ImageFormat::writableImagesInMenuOrder();
    return offered;
}

std::optional<QSizeF> CropSession::orientedSize(const QString& path) {
    if (!ImageConverter::isImage(path)) return std::nullopt;
    try {
        const ImageSource source = ImageConverter::validatedSource(path);
        const ImageSource::Properties& header = source.properties();
        if (header.width <= 0 || header.height <= 0) return std::nullopt;
        // Orientations 5 to 8 include a quarter turn, so the sides swap: 4000 × 3000 stored with
        // orientation 6 is 3000 × 4000 upright. The frames rely on this upright size.
        if (header.orientation > 4) return QSizeF(double(header.height), double(header.width));
        return QSizeF(double(header.width), double(header.height));
    } catch (const ConversionError&) {
        // Only a ConversionError becomes none; other exceptions pass to the caller.
        return std::nullopt;
    }
}
