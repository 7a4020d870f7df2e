#pragma once
// Fonts by pixel size: the sizes the interface is drawn at are logical pixels (fractions too),
// while QFont::setPixelSize takes whole pixels only. The size is set in points for the device the
// text is drawn on, so that it comes out at exactly that many logical pixels there.

#include <QFont>

class QPaintDevice;

// The interface font at the given size and weight, with tracking (pixels added after each
// character). Without a device, for the primary screen.
QFont uiFont(double pixels, QFont::Weight weight = QFont::Normal, double tracking = 0,
             const QPaintDevice* device = nullptr);
