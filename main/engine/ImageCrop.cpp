/*
 * Cuts a rectangle, given as fractions of the upright image, out of a source and writes it as a
 * new file. crop() maps the fractions to whole pixels, resizes if a width or height was typed,
 * flattens for formats without alpha, then names and writes the result. It takes its sizes from
 * the same stateless functions that callers can use, so a size asked for beforehand agrees with
 * the one crop() works to.
 */
#include "ImageCrop.h"

#include "ConversionError.h"
#include "ImageEncoding.h"
#include "InputDetection.h"
#include "LS.h"
#include "OutputNames.h"
#include "SizeLimit.h"
#include "platform/OutputFile.h"

#include <QFileInfo>

#include <cmath>

namespace ImageConverter {

namespace {

using vips::VImage;

// Edges computed in floating point land a hair beside whole pixels (1079.9999999): that hair is
// not a pixel of the crop.
constexpr double edgeSlack = 1e-6;

int roundHalfAway(double value) {
    return int(std::lround(value));
}

// The last attempt of a limit that could not be met: the prepared image at the format's default
// quality, reported by the size warning.
Cropped writeAboveLimit(const VImage& image, const OutputFile::Name& name, ImageFormat format, qint64 limit) {
    // Without a limit this write cannot fail for size again; the warning then reports the size
    // measured on the written file.
    const QString written = write(image, name, format, std::nullopt, std::nullopt);
    const QString text =
        L(LS::format("%@ 이하로 줄일 수 없음 (%@): %@", SizeLimit::label(limit),
                     SizeLimit::measured(QFileInfo(written).size()), ConversionError::fileName(written)));
    return {written, JobMessage::warning(ConversionError::cannotFit(written, limit), text)};
}

} // namespace

QSize cropOutputSize(QSizeF crop, std::optional<int> width, std::optional<int> height) {
    const double cw = crop.width(), ch = crop.height();
    if (width && height) return {*width, *height};
    // A 1000 × 500 crop with width 300 gets height 150; a 1000 × 1 crop would get 0.3, which
    // rounds to 0 and is raised to 1. A crop without width has no proportion to follow and falls
    // through to the last line.
    if (width && cw > 0) return {*width, std::max(1, roundHalfAway(ch * *width / cw))};
    if (height && ch > 0) return {std::max(1, roundHalfAway(cw * *height / ch)), *height};
    return {roundHalfAway(cw), roundHalfAway(ch)};
}

QRect cropPixels(const QRectF& unit, QSize size) {
    const double w = size.width(), h = size.height();
    // Edges round outwards, so a partly covered pixel is kept: a right edge at 50.5 gives 51. The
    // slack stops rounding noise from adding a pixel: a left edge at 1079.9999999 gives 1080, not
    // 1079.
    const int left = int(std::floor(unit.left() * w + edgeSlack));
    const int top = int(std::floor(unit.top() * h + edgeSlack));
    const int right = int(std::ceil(unit.right() * w - edgeSlack));
    const int bottom = int(std::ceil(unit.bottom() * h - edgeSlack));
    // QRect's corner constructor counts the bottom-right point as inside, hence the - 1. The
    // intersection cuts off whatever reaches past the image.
    const QRect pixels = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), size);
    if (pixels.width() < 1 || pixels.height() < 1) return {};
    return pixels;
}

QSize croppedSize(const QRectF& unit, QSize size, std::optional<int> width, std::optional<int> height) {
    return cropOutputSize(QSizeF(cropPixels(unit, size).size()), width, height);
}

Cropped crop(const QString& source, const QRectF& unit, const CropOptions& options) {
    // The unit rectangle refers to the upright image, so orientation must be applied before any
    // size is taken.
    const VImage upright = orientedImage(source);
    const QSize whole(upright.width(), upright.height());
    const QRect pixels = cropPixels(unit, whole);
    if (pixels.isEmpty()) throw ConversionError::unreadable(source);

    VImage image;
    try {
        image = upright.extract_area(pixels.x(), pixels.y(), pixels.width(), pixels.height());
    } catch (const vips::VError&) {
        vips_error_clear();
        throw ConversionError::unreadable(source);
    }
    const ImageFormat format = cropFormat(source, options.format);
    // Comparing sizes is enough: the rectangle lies within the image, so an equal size means the
    // whole image, which gets no crop tag.
    QString tag = pixels.size() != whole ? L("자름") : QString();

    if (options.width || options.height) {
        const QSize out = croppedSize(unit, whole, options.width, options.height);
        // Refused before anything is drawn: the engine reads no image this large either.
        if (qint64(out.width()) * out.height() > maxPixels) throw ConversionError::tooLarge(source);
        if (out != pixels.size())
            image = resized(image, out.width(), out.height(), !format.supportsAlpha()).value_or(image);
        // A typed size replaces the crop tag, even when it equals the crop's own size and nothing
        // was resized.
        tag = QString::number(out.width()) + QChar(0x00D7) + QString::number(out.height());
    }
    if (!format.supportsAlpha()) image = flatten(image).value_or(image);

    QStringList tagList;
    if (!tag.isEmpty()) tagList.append(tag);
    if (options.limit) tagList.append(SizeLimit::label(*options.limit));
    const OutputFile::Name name = outputName(options.destination.value_or(parentFolder(source)),
                                             baseName(source), format, tagSuffix(tagList));
    try {
        return {write(image, name, format, options.limit, std::nullopt), std::nullopt};
    } catch (const ConversionError& error) {
        // Only a missed limit gets the second attempt, under the same name; other errors, such as
        // a failed write, go on to the caller.
        if (error.kind() != ConversionError::Kind::cannotFit) throw;
        return writeAboveLimit(image, name, format, error.limit());
    }
}

} // namespace ImageConverter
