/*
 * Converts a slot's place to a JSON object with one key and back. toJson and fromJson share the
 * key constants, which are therefore the stored format: with one of them changed, fromJson returns
 * none for records written under the old word.
 */
#include "SlotPlace.h"

namespace {
const QString sharedKey = QStringLiteral("shared");
const QString besideKey = QStringLiteral("beside");
const QString folderKey = QStringLiteral("folder");
const QString payloadKey = QStringLiteral("_0");
} // namespace

QJsonObject SlotPlace::toJson() const {
    switch (kind) {
    case Kind::shared:
        return {{sharedKey, QJsonObject()}};
    case Kind::beside:
        return {{besideKey, QJsonObject()}};
    case Kind::folder:
        return {{folderKey, QJsonObject{{payloadKey, QString::fromLatin1(bookmark.toBase64())}}}};
    }
    return {};
}

std::optional<SlotPlace> SlotPlace::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject object = json.toObject();
    // Counts how many of the three keys are present. {} gives 0 and {"shared":{},"folder":{}}
    // gives 2, and both are refused; once shared and beside are ruled out below, the folder key
    // must therefore be there.
    const int keys =
        int(object.contains(sharedKey)) + int(object.contains(besideKey)) + int(object.contains(folderKey));
    if (keys != 1) return std::nullopt;
    if (object.contains(sharedKey)) {
        if (!object.value(sharedKey).isObject()) return std::nullopt;
        return shared();
    }
    if (object.contains(besideKey)) {
        if (!object.value(besideKey).isObject()) return std::nullopt;
        return beside();
    }
    const QJsonValue payload = object.value(folderKey);
    if (!payload.isObject()) return std::nullopt;
    const QJsonValue text = payload.toObject().value(payloadKey);
    if (!text.isString()) return std::nullopt;
    // A character outside the base64 alphabet gives none here, where the lenient decoder would
    // skip it and yield a different bookmark.
    const auto bytes =
        QByteArray::fromBase64Encoding(text.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) return std::nullopt;
    return folder(*bytes);
}
