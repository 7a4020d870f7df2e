#pragma once
// The engine's crop: a rectangle of an image's upright pixels written as a new file, optionally
// redrawn at an exact size, named after its source with a "cropped" or "W×H" tag and never over
// anything. Crops carry no metadata but the colour profile.

#include "ImageFormat.h"
#include "JobMessage.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace ImageConverter {

// The output size of a crop of crop pixels for a typed width and height: both as given; one
// given, the other in the crop's proportion (rounded half away from zero, at least 1); neither,
// the crop rounded.
QSize cropOutputSize(QSizeF crop, std::optional<int> width, std::optional<int> height);

// The whole-pixel rectangle of an image of size that contains the unit rectangle (fractions of
// the upright image, origin top left), within the image; empty when it is under one pixel.
QRect cropPixels(const QRectF& unit, QSize size);

// The size a crop of unit on an image of size writes: its whole-pixel rectangle, then the typed
// width and height as cropOutputSize takes them.
QSize croppedSize(const QRectF& unit, QSize size, std::optional<int> width, std::optional<int> height);

struct CropOptions {
    std::optional<int> width = std::nullopt;
    std::optional<int> height = std::nullopt;
    // None: the source's own format where it can be written, else JPEG.
    std::optional<ImageFormat> format = std::nullopt;
    std::optional<qint64> limit = std::nullopt;
    // The folder of the output; none: the source's own.
    std::optional<QString> destination = std::nullopt;
};

struct Cropped {
    QString path;
    // Written, but above its limit.
    std::optional<JobMessage> warning;
};

// Crops the source to unit. Throws ConversionError: unreadable or tooLarge naming the source
// (also for an output over the pixel limit), cannotCreateDestination or writeFailed naming the
// output.
Cropped crop(const QString& source, const QRectF& unit, const CropOptions& options = {});

} // namespace ImageConverter
