#pragma once
// Byte limits: how they print, the presets of each format, the older per-format limit and the
// parser of typed sizes. Decimal units: 1 KB = 1,000 bytes, 1 MB = 1,000,000 bytes.

#include "ImageFormat.h"
#include "platform/Setting.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace SizeLimit {

// The accepted range of a limit, typed or stored, both ends included.
constexpr qint64 smallestTyped = 10'000;
constexpr qint64 largestTyped = 200'000'000;

// The limit when it lies in that range, else none: typed and stored limits pass the same bounds,
// so an odd stored value means no limit rather than one no output can meet.
std::optional<qint64> bounded(std::optional<qint64> bytes);

// Largest first: 10, 5 and 2 MB for PDF; 2 MB, 1 MB and 500 KB for every other format.
std::vector<qint64> presets(ImageFormat format);

// A limit as shown in menus, hints and names: "2 MB", "1.5 MB", "500 KB" (no blank in Korean).
QString label(qint64 bytes);
// An actual size, the same in every language: "2.0MB", "1KB".
QString measured(qint64 bytes);

// The older per-format limit as the user settings keep it: a value within bounds, else none;
// always none while user settings are ignored.
std::optional<qint64> bytes(ImageFormat format, const Defaults& store = Defaults::standard());
void set(std::optional<qint64> bytes, ImageFormat format);
std::optional<QString> badge(ImageFormat format);
std::optional<QString> spec(ImageFormat format);
// The user setting of the older per-format limit.
Setting<qint64> setting(ImageFormat format);

// A typed size: "1.5MB", "300 KB", "2" (megabytes), "1,5 m"; none for anything else. A comma
// followed by exactly three digits ("10,000 KB") is a grouping comma, not a decimal one: it gives
// none, so the size is asked again instead of silently becoming a thousand times smaller.
std::optional<qint64> parse(const QString& text);

} // namespace SizeLimit
