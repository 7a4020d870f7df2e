#pragma once
// Fonts by pixel size: the sizes the interface is drawn at are logical pixels (fractions too),
// while QFont::setPixelSize takes whole pixels only. The size is set in points for the device the
// text is drawn on, so that it comes out at exactly that many logical pixels there.

#include "engine/Lang.h"

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QPaintDevice;

// The interface font at the given size and weight, with tracking (pixels added after each
// character), in the family of the interface language. Without a device, for the primary screen.
QFont uiFont(double pixels, QFont::Weight weight = QFont::Normal, double tracking = 0,
             const QPaintDevice* device = nullptr);

// The family the interface draws text in for a language. Korean and Japanese get one that covers
// their script and Latin alike, so that a label never mixes in a fallback font of other weights;
// other languages, and a language whose family is not installed, keep the default family (none).
std::optional<QString> uiFamily(Lang lang);
// The same, with installed telling which families are there.
std::optional<QString> uiFamily(Lang lang, const std::function<bool(const QString&)>& installed);
