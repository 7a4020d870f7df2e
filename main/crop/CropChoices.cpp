/*
 * Restores the crop window's choices from the user settings and writes them back one at a time.
 * stored() checks each value as it reads it, and number() is the one rule for what a size field
 * accepts, shared by typed and stored numbers. The format is settled before the limit, because the
 * fallback limit depends on the output format.
 */
#include "CropChoices.h"

#include "engine/ImageEncoding.h"
#include "engine/SizeLimit.h"
#include "platform/UserSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// A stored element of the typed size: an integer, or none.
std::optional<qint64> storedInteger(const QVariant& value) {
    const int type = value.metaType().id();
    if (type == QMetaType::LongLong || type == QMetaType::Int) return value.toLongLong();
    // A whole double such as 1080.0 counts as 1080, while 1080.5 counts as none. The bound keeps
    // the conversion to qint64 in range.
    if (type == QMetaType::Double) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return qint64(d);
    }
    return std::nullopt;
}

// A stored number of the typed size as its field's text: empty unless it is a size a field takes.
QString fieldText(qint64 number) {
    const QString text = QString::number(number);
    // number() skips a minus sign and would read "-5" as 5, so the sign is tested on the number
    // itself.
    return CropChoices::number(text) && number >= 1 ? text : QString();
}

} // namespace

CropChoices CropChoices::stored(const QString& firstPath, const std::vector<ImageFormat>& offered) {
    CropChoices choices;
    choices.ratio = CropRatios::fromString(UserSettings::cropRatio.stored().value_or(QString()))
                        .value_or(CropRatio::free);

    if (const auto size = UserSettings::cropSize.stored(); size && size->size() == 2) {
        const auto width = storedInteger(size->at(0));
        const auto height = storedInteger(size->at(1));
        // Both elements must be integers, or both fields stay empty. A 0 from storeSize() also
        // ends as an empty field.
        if (width && height) {
            choices.widthText = fieldText(*width);
            choices.heightText = fieldText(*height);
        }
    }

    if (const auto word = UserSettings::cropFormat.stored())
        if (const auto format = ImageFormat::fromString(*word))
            if (std::find(offered.begin(), offered.end(), *format) != offered.end()) choices.format = *format;

    if (UserSettings::cropLimit.isStored() && !UserSettings::cropLimit.isHidden()) {
        // A stored 0 means no limit and must not fall through to the older per-format limit below.
        const auto limit = UserSettings::cropLimit.stored();
        if (limit && *limit >= 1) choices.limit = *limit;
    } else {
        choices.limit = SizeLimit::bytes(ImageConverter::cropFormat(firstPath, choices.format));
    }
    return choices;
}

void CropChoices::storeRatio(CropRatio ratio) {
    UserSettings::cropRatio.set(CropRatios::toString(ratio));
}

void CropChoices::storeSize(std::optional<int> width, std::optional<int> height) {
    UserSettings::cropSize.set(QVariantList{qint64(width.value_or(0)), qint64(height.value_or(0))});
}

void CropChoices::storeFormat(std::optional<ImageFormat> format) {
    if (format)
        UserSettings::cropFormat.set(format->toString());
    else
        UserSettings::cropFormat.remove();
}

void CropChoices::storeLimit(std::optional<qint64> limit) {
    UserSettings::cropLimit.set(limit.value_or(0));
}

std::optional<int> CropChoices::number(const QString& text) {
    std::u32string digits;
    for (const char32_t c : text.toUcs4())
        if (QChar::isNumber(c)) digits.push_back(c);
    if (digits.empty()) return std::nullopt;
    // Leading zeros add nothing to the number; only its own digits can overflow.
    const size_t significant = std::min(digits.find_first_not_of(U'0'), digits.size() - 1);
    // "007" becomes "7". For "000" the search finds nothing, so the last zero stays and the range
    // test refuses it.
    digits.erase(0, significant);
    // Nine digits fit an int, so the sum below cannot overflow.
    if (digits.size() > 9) return std::nullopt;
    int value = 0;
    for (const char32_t c : digits) {
        // QChar::isNumber also accepts digits of other scripts and signs such as ½; one of them
        // makes the whole text no number.
        if (c < U'0' || c > U'9') return std::nullopt;
        value = value * 10 + int(c - U'0');
    }
    if (value < 1 || value > 20000) return std::nullopt;
    return value;
}
