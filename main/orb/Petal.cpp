/*
 * Pairs slots with layout segments by position and copies both into flat petal values, stopping at
 * the shorter list.
 */
#include "Petal.h"

#include <algorithm>

std::vector<Petal> Petal::fromLayout(const std::vector<Slot>& slots, const RadialLayout& layout) {
    std::vector<Petal> petals;
    const std::size_t count = std::min(slots.size(), layout.segments.size());
    for (std::size_t k = 0; k < count; ++k) {
        const RadialLayout::Segment& s = layout.segments[k];
        const int index = static_cast<int>(k);
        // The values follow Petal's field order; index fills both slot and order.
        petals.push_back(
            {index, slots[k], s.start, s.end, index, s.inner, s.outer, s.row, s.startInset, s.endInset});
    }
    return petals;
}
