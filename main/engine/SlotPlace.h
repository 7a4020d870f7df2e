#pragma once
// Where a slot saves: the default save location, next to the original, or a folder of its own
// (kept as a folder bookmark).

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

struct SlotPlace {
    enum class Kind { shared, beside, folder };

    Kind kind = Kind::shared;
    // The folder's bookmark; empty unless kind is folder.
    QByteArray bookmark;

    static SlotPlace shared() { return {}; }
    static SlotPlace beside() { return {Kind::beside, {}}; }
    static SlotPlace folder(QByteArray bookmark) { return {Kind::folder, std::move(bookmark)}; }

    // {"shared":{}}, {"beside":{}} or {"folder":{"_0":"<bookmark in base64>"}}.
    QJsonObject toJson() const;
    // None unless json is an object holding exactly one of the three keys with its value as
    // written above; other keys are not looked at.
    static std::optional<SlotPlace> fromJson(const QJsonValue& json);

    friend bool operator==(const SlotPlace&, const SlotPlace&) = default;
};
