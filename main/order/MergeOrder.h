#pragma once
// The rules of merging files in an order the user picks, which need no window: whether to ask for
// the order at all, the order by name, the cleaning of a typed name and the index arithmetic of
// moving a block of cards.

#include "engine/SourceImage.h"

#include <QString>

#include <optional>
#include <vector>

namespace MergeOrder {

// The switch as stored: true when absent or when the value is not a Bool.
bool stored();
// Stores the switch as a plain Bool.
void setStored(bool asks);
// Whether a merge of several files opens the order window first: the switch, never while user
// settings are ignored.
bool asksFirst();

// The sources in ascending order of their file names (extension included), digits compared by
// value; sources with equal names keep their order.
std::vector<SourceImage> byName(const std::vector<SourceImage>& sources);

// The typed name as one file name for the merged PDF, or none when the default name is to be used:
// trimmed, one ".pdf" dropped, path separators, colons and control characters made "-", cut to
// 200 bytes on a character boundary.
std::optional<QString> cleanName(const QString& typed);

// The new order of positions 0…count−1 after the positions in moving (distinct) are moved, as a
// block in ascending order, in front of position to of the old order (count: after the last).
// Positions outside the range are ignored.
std::vector<int> reordered(int count, const std::vector<int>& moving, int to);

} // namespace MergeOrder
