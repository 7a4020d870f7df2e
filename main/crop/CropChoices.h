#pragma once
// The choices of the crop window that outlive it: the aspect, the typed size, the output format
// and the size limit, read back as the last window left them in the user settings and stored as
// they change. A stored value of another type or out of range reads as no choice.

#include "CropRatio.h"
#include "engine/ImageFormat.h"

#include <QString>

#include <optional>
#include <vector>

struct CropChoices {
    CropRatio ratio = CropRatio::free;
    // The size fields' texts; empty unless a field would take the stored number.
    QString widthText;
    QString heightText;
    std::optional<ImageFormat> format;
    std::optional<qint64> limit;

    // The stored choices. A format counts only when offered; without a stored limit, the older
    // per-format limit of the first image's output counts.
    static CropChoices stored(const QString& firstPath, const std::vector<ImageFormat>& offered);
    static void storeRatio(CropRatio ratio);
    // Stores the typed numbers; none is stored as 0.
    static void storeSize(std::optional<int> width, std::optional<int> height);
    static void storeFormat(std::optional<ImageFormat> format);
    // Stores the limit; none is stored as 0, which is no limit.
    static void storeLimit(std::optional<qint64> limit);

    // A size field's number: its numeric characters read as a decimal number of 1…20000.
    static std::optional<int> number(const QString& text);
};
