#include "Slot.h"

#include "SizeLimit.h"

#include <cmath>

namespace {

const QString idKey = QStringLiteral("id");
const QString formatKey = QStringLiteral("format");
const QString nameKey = QStringLiteral("name");
const QString limitKey = QStringLiteral("limit");
const QString placeKey = QStringLiteral("place");

// Only the 36-character form with hyphens, in either case; braces or other spellings are no id.
std::optional<QUuid> uuid(const QString& text) {
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != u'-' : !hex) return std::nullopt;
    }
    return QUuid::fromString(text);
}

// A number without a fraction, however large.
bool isWhole(const QJsonValue& value) {
    const double number = value.toDouble();
    return value.isDouble() && std::isfinite(number) && std::trunc(number) == number;
}

// A whole number within 64 bits ("1.0" counts as 1); a fraction or anything beyond is none.
std::optional<qint64> integer(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const qint64 one = value.toInteger(0);
    if (one != value.toInteger(1)) return std::nullopt;
    return one;
}

} // namespace

QJsonObject Slot::toJson() const {
    QJsonObject object{
        {idKey, id.toString(QUuid::WithoutBraces).toUpper()},
        {formatKey, format.toString()},
        {nameKey, name},
        {placeKey, place.toJson()},
    };
    if (limit) object.insert(limitKey, *limit);
    return object;
}

std::optional<Slot> Slot::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue idText = object.value(idKey);
    const QJsonValue formatWord = object.value(formatKey);
    const QJsonValue nameText = object.value(nameKey);
    if (!idText.isString() || !formatWord.isString() || !nameText.isString()) return std::nullopt;
    const auto id = uuid(idText.toString());
    if (!id) return std::nullopt;
    const auto place = SlotPlace::fromJson(object.value(placeKey));
    if (!place) return std::nullopt;
    std::optional<qint64> limit;
    const QJsonValue limitValue = object.value(limitKey);
    if (!limitValue.isUndefined() && !limitValue.isNull()) {
        if (!isWhole(limitValue)) return std::nullopt;
        // Out of range, beyond 64 bits too, reads as no limit, as a stored older limit does.
        limit = SizeLimit::bounded(integer(limitValue));
    }
    const ImageFormat format = ImageFormat::fromString(formatWord.toString()).value_or(ImageFormat::jpeg);
    return Slot{*id, format, nameText.toString(), limit, *place};
}
