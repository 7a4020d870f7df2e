#pragma once
// One petal of the ring: a slot bound to one laid-out segment.

#include "RadialLayout.h"
#include "engine/ImageFormat.h"
#include "engine/Slot.h"

#include <QString>

#include <optional>
#include <vector>

struct Petal {
    // The slot's index in the slot list, 0-based.
    int slot = 0;
    Slot item;
    double startAngle = 0;
    double endAngle = 0;
    // Rank in the opening animation: petal k opens k staggers after the first.
    int order = 0;
    double inner = 0;
    double outer = 0;
    int row = 0;
    double startInset = 0;
    double endInset = 0;

    // Views that list petals key each petal's view by it.
    int id() const { return slot; }
    ImageFormat format() const { return item.format; }
    double midAngle() const { return (startAngle + endAngle) / 2; }
    double halfWidth() const { return (endAngle - startAngle) / 2; }
    // No petal shows a badge.
    std::optional<QString> badge() const { return std::nullopt; }

    // Petal k from slot k and segment k: the slot order is the layout order. Slots beyond the
    // segments, or segments beyond the slots, make no petal.
    static std::vector<Petal> fromLayout(const std::vector<Slot>& slots, const RadialLayout& layout);

    friend bool operator==(const Petal&, const Petal&) = default;
};
