#pragma once
// Build numbers as the feed and the information file give them: dotted non-negative numbers
// ("2", "1.10.3"). Missing parts count as zero, so "2" and "2.0" are the same build.

#include <QString>

#include <optional>
#include <vector>

namespace VersionCompare {

// The parts of a build number; none for anything else (empty, letters, signs, a part too long).
std::optional<std::vector<unsigned long long>> parse(const QString& build);

// Negative, zero or positive as a is below, equal to or above b; none when either is not a build
// number.
std::optional<int> compare(const QString& a, const QString& b);

} // namespace VersionCompare
