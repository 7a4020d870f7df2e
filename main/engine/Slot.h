#pragma once
// One of the six slots: a target format with an optional name, size limit and save place.

#include "ImageFormat.h"
#include "SlotPlace.h"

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

    friend bool operator==(const Slot&, const Slot&) = default;
};
