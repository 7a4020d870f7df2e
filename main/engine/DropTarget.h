#pragma once
// What a drop on a slot converts to at this moment.

#include "ImageFormat.h"

#include <QString>

#include <optional>

struct DropTarget {
    ImageFormat format = ImageFormat::jpeg;
    std::optional<qint64> limit;
    // Where the outputs go; none means next to each original.
    std::optional<QString> destination;
    // The folder the slot's place asks for is set but not usable now, so the outputs go next to
    // the originals.
    bool missingFolder = false;

    friend bool operator==(const DropTarget&, const DropTarget&) = default;
};
