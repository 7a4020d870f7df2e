#pragma once
// One of the six slots: a target format with an optional name, size limit and save place.

#include "ImageFormat.h"
#include "SlotPlace.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

struct Slot {
    QUuid id = QUuid::createUuid();
    ImageFormat format = ImageFormat::jpeg;
    // Empty for none.
    QString name;
    // Bytes; none keeps the original size.
    std::optional<qint64> limit;
    SlotPlace place;

    bool isPreset() const {
        return !name.isEmpty() || limit.has_value() || place.kind != SlotPlace::Kind::shared;
    }
    // The name, or the format's label when there is none.
    QString title() const { return name.isEmpty() ? format.label() : name; }

    // {"id":"<upper-case UUID>","format":"jpeg","name":"","limit":n,"place":{...}}; no "limit"
    // when there is none.
    QJsonObject toJson() const;
    // None when a key is missing or holds the wrong type, the id is no UUID or the limit is no
    // whole number; a null limit, or one out of the accepted range, is none; unknown keys are
    // ignored. A format word this program does not know reads as jpeg, so that one slot written
    // by a newer version does not make the others unreadable.
    static std::optional<Slot> fromJson(const QJsonValue& json);

    friend bool operator==(const Slot&, const Slot&) = default;
};
