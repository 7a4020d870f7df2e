#pragma once
// A colour that follows the desktop's light or dark appearance: a light and a dark member,
// resolved each time it is drawn, so a change of appearance needs only a redraw.

#include "platform/desktop/Appearance.h"

#include <QColor>

class ThemeColor {
public:
    constexpr ThemeColor(QColor light, QColor dark)
        : lightColor(light)
        , darkColor(dark) {}

    constexpr QColor light() const { return lightColor; }
    constexpr QColor dark() const { return darkColor; }

    // The member for the appearance in effect now.
    QColor resolve() const;
    QColor resolve(ColorScheme scheme) const { return scheme == ColorScheme::dark ? darkColor : lightColor; }

    // The same pair with each member's alpha multiplied by opacity; so whichever member is resolved
    // carries it.
    ThemeColor withOpacity(double opacity) const;

    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;

private:
    QColor lightColor;
    QColor darkColor;
};

// A colour with its alpha multiplied by opacity.
QColor withOpacity(QColor color, double opacity);
