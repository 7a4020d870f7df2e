#include "CropSession.h"

#include "CropPreview.h"
#include "CropSave.h"
#include "engine/ConversionError.h"
#include "engine/ImageCrop.h"
#include "engine/ImageEncoding.h"
#include "engine/InputDetection.h"
#include "engine/OutputNames.h"
#include "engine/SaveLocation.h"
#include "engine/SizeLimit.h"
#include "platform/UserSettings.h"
#include "platform/WhenFinished.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// A stored element of the typed size: an integer, or none.
std::optional<qint64> storedInteger(const QVariant& value) {
    const int type = value.metaType().id();
    if (type == QMetaType::LongLong || type == QMetaType::Int) return value.toLongLong();
    if (type == QMetaType::Double) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return qint64(d);
    }
    return std::nullopt;
}

// A stored number of the typed size as its field's text: empty unless it is a size a field takes.
QString fieldText(qint64 number) {
    const QString text = QString::number(number);
    return CropSession::number(text) && number >= 1 ? text : QString();
}

} // namespace

CropSession::CropSession(std::vector<Item> items, QObject* parent)
    : QObject(parent)
    , list(std::move(items)) {
    Q_ASSERT(!list.empty());
    for (const Item& item : list)
        fileSizes.push_back(ImageConverter::fileSize(item.path));

    aspect = CropRatios::fromString(UserSettings::cropRatio.stored().value_or(QString()))
                 .value_or(CropRatio::free);

    if (const auto size = UserSettings::cropSize.stored(); size && size->size() == 2) {
        const auto width = storedInteger(size->at(0));
        const auto height = storedInteger(size->at(1));
        if (width && height) {
            typedWidth = fieldText(*width);
            typedHeight = fieldText(*height);
        }
    }

    if (const auto word = UserSettings::cropFormat.stored())
        if (const auto stored = ImageFormat::fromString(*word))
            if (std::find(formats().begin(), formats().end(), *stored) != formats().end())
                chosenFormat = *stored;

    if (UserSettings::cropLimit.isStored() && !UserSettings::cropLimit.isHidden()) {
        const auto stored = UserSettings::cropLimit.stored();
        if (stored && *stored >= 1) chosenLimit = *stored;
    } else {
        chosenLimit = SizeLimit::bytes(ImageConverter::cropFormat(list.front().path, chosenFormat));
    }

    // The stored numbers lock the rectangles of a custom ratio only when both are there.
    std::optional<double> lock = CropRatios::value(aspect);
    if (aspect == CropRatio::custom) {
        const auto width = number(typedWidth), height = number(typedHeight);
        if (width && height) lock = double(*width) / *height;
    }
    for (const Item& item : list)
        frames.push_back(lock ? CropGeometry::fitted(QRectF(0, 0, 1, 1), *lock, item.size)
                              : QRectF(0, 0, 1, 1));
    loadPreview();
}

std::shared_ptr<CropSession> CropSession::create(std::vector<Item> items) {
    return std::shared_ptr<CropSession>(new CropSession(std::move(items)),
                                        [](CropSession* session) { session->deleteLater(); });
}

CropSession::~CropSession() {
    sizeTask.cancel();
}

void CropSession::setWidthText(const QString& text) {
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
    if (aspect != CropRatio::custom) return {};
    return {number(typedWidth), number(typedHeight)};
}

std::optional<double> CropSession::lockedRatio() const {
    const Target typed = target();
    if (typed.width && typed.height) return double(*typed.width) / *typed.height;
    return CropRatios::value(aspect);
}

QSize CropSession::resultSize() const {
    return outputSizeOf(size_t(shown));
}

bool CropSession::isOversized() const {
    for (size_t i = 0; i < list.size(); ++i) {
        if (!isChanged(int(i))) continue;
        const QSize out = outputSizeOf(i);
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
    if (typed.width || typed.height) return true;
    if (!CropGeometry::isWhole(frames[size_t(item)])) return true;
    const QString& path = list[size_t(item)].path;
    if (chosenFormat && *chosenFormat != ImageConverter::cropFormat(path, std::nullopt)) return true;
    return chosenLimit && *chosenLimit < fileSizes[size_t(item)];
}

int CropSession::changedCount() const {
    int count = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (isChanged(int(i))) ++count;
    return count;
}

void CropSession::setRatio(CropRatio ratio) {
    aspect = ratio;
    UserSettings::cropRatio.set(CropRatios::toString(ratio));
    if (const auto lock = lockedRatio()) refit(*lock);
    Q_EMIT changed();
}

void CropSession::setFormat(std::optional<ImageFormat> format) {
    chosenFormat = format;
    if (format)
        UserSettings::cropFormat.set(format->toString());
    else
        UserSettings::cropFormat.remove();
    Q_EMIT changed();
}

void CropSession::setLimit(std::optional<qint64> limit) {
    chosenLimit = limit;
    UserSettings::cropLimit.set(limit.value_or(0));
    Q_EMIT changed();
}

void CropSession::askLimit() {
    Q_EMIT limitRequested(outputFormat(), chosenLimit);
}

void CropSession::answerLimit(std::optional<qint64> bytes) {
    Q_EMIT changed();
    if (bytes) setLimit(*bytes);
}

void CropSession::step(int delta) {
    const int next = shown + delta;
    if (next < 0 || next >= int(list.size())) return;
    setIndex(next);
}

void CropSession::setIndex(int index) {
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
    picture = QImage();
    const QString path = current().path;
    // Earlier loads go on when the user steps on: their results still fill the cache.
    whenFinished(QtConcurrent::run(QThreadPool::globalInstance(),
                                   [path] { return CropPreview::make(path, previewPixels); }),
                 this, [this, item](const QFuture<std::optional<QImage>>& done) {
                     const std::optional<QImage> image = done.result();
                     if (image)
                         cache.insert(item, *image);
                     else
                         cache.remove(item);
                     if (shown != item) return;
                     picture = image.value_or(QImage());
                     Q_EMIT changed();
                 });
}

void CropSession::dragChanged(QPointF start, QPointF location, QSizeF shownSize) {
    // A picture shown without area takes no drags.
    if (!(shownSize.width() > 0 && shownSize.height() > 0)) return;
    QRectF& frame = frames[size_t(shown)];
    if (!drag) {
        dragStart = frame;
        drag = CropGeometry::grab(frame, start, shownSize);
        if (!drag) return;
    }
    if (drag->kind == DragMode::Kind::move)
        frame.moveTopLeft(CropGeometry::moved(dragStart, start, location, shownSize));
    else
        frame =
            CropGeometry::resized(frame, drag->anchor, location, shownSize, current().size, lockedRatio());
    Q_EMIT changed();
}

void CropSession::dragEnded() {
    drag.reset();
}

void CropSession::sizeEdited() {
    sizeTask.cancel();
    sizeTask = MainTask::start(this, [this]() -> MainTask::Body {
        const bool due = co_await MainTask::sleep(sizeDelay);
        if (!due) co_return;
        applySize();
    });
}

void CropSession::applySize() {
    sizeTask.cancel();
    sizeTask = MainTask();
    const Target typed = target();
    UserSettings::cropSize.set(
        QVariantList{qint64(typed.width.value_or(0)), qint64(typed.height.value_or(0))});
    if (typed.width && typed.height)
        if (const auto lock = lockedRatio()) refit(*lock);
    Q_EMIT changed();
}

void CropSession::refit(double ratio) {
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = CropGeometry::fitted(frames[i], ratio, list[i].size);
}

std::optional<QString> CropSession::destination() const {
    return SaveLocation::resolved().destination;
}

void CropSession::save() {
    if (isSizePending()) applySize();
    // The files may have changed since the window opened.
    for (size_t i = 0; i < list.size(); ++i)
        fileSizes[i] = ImageConverter::fileSize(list[i].path);
    if (busy || changedCount() == 0 || isOversized()) return Q_EMIT saveRefused();
    busy = true;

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
    QObject* context = keep ? QCoreApplication::instance() : static_cast<QObject*>(this);
    whenFinished(CropSave::start(std::move(work), options), context,
                 [keep, self](const QFuture<CropSave::Outcome>& done) {
                     CropSession* session = keep ? keep.get() : self.data();
                     if (!session) return;
                     const CropSave::Outcome& outcome = done.result();
                     session->finish(outcome.outputs, outcome.messages);
                 });
}

void CropSession::finish(const QStringList& outputs, const std::vector<JobMessage>& messages) {
    busy = false;
    Q_EMIT changed();
    Q_EMIT saveFinished(outputs, messages);
}

const std::vector<ImageFormat>& CropSession::formats() {
    static const std::vector<ImageFormat> offered = [] {
        std::vector<ImageFormat> list;
        const auto add = [&](ImageFormat format) {
            const auto& writable = ImageFormat::available();
            if (format == ImageFormat::pdf || std::find(list.begin(), list.end(), format) != list.end())
                return;
            if (std::find(writable.begin(), writable.end(), format) == writable.end()) return;
            list.push_back(format);
        };
        for (ImageFormat format : ImageFormat::defaultMenu())
            add(format);
        for (ImageFormat format : ImageFormat::allCases())
            add(format);
        return list;
    }();
    return offered;
}

std::optional<int> CropSession::number(const QString& text) {
    std::u32string digits;
    for (const char32_t c : text.toUcs4())
        if (QChar::isNumber(c)) digits.push_back(c);
    if (digits.empty()) return std::nullopt;
    // Leading zeros add nothing to the number; only its own digits can overflow.
    const size_t significant = std::min(digits.find_first_not_of(U'0'), digits.size() - 1);
    digits.erase(0, significant);
    if (digits.size() > 9) return std::nullopt;
    int value = 0;
    for (const char32_t c : digits) {
        if (c < U'0' || c > U'9') return std::nullopt;
        value = value * 10 + int(c - U'0');
    }
    if (value < 1 || value > 20000) return std::nullopt;
    return value;
}

std::optional<QSizeF> CropSession::orientedSize(const QString& path) {
    if (!ImageConverter::isImage(path)) return std::nullopt;
    try {
        const ImageSource source = ImageConverter::validatedSource(path);
        const ImageSource::Properties& header = source.properties();
        if (header.width <= 0 || header.height <= 0) return std::nullopt;
        if (header.orientation > 4) return QSizeF(double(header.height), double(header.width));
        return QSizeF(double(header.width), double(header.height));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}
