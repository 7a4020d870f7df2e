/*
 * Picks the member for the current appearance, and scales alpha for single colours and pairs.
 */
#include "ThemeColor.h"

#include <algorithm>

QColor ThemeColor::resolve() const {
    return resolve(Appearance::instance().scheme());
}

ThemeColor ThemeColor::withOpacity(double opacity) const {
    return {::withOpacity(lightColor, opacity), ::withOpacity(darkColor, opacity)};
}

QColor withOpacity(QColor color, double opacity) {
    // Opacity is held to 0…1, NaN counting as 0; alpha 0.5 at opacity 0.5 gives 0.25.
    color.setAlphaF(color.alphaF() * (opacity > 0 ? std::min(opacity, 1.0) : 0.0));
    return color;
}
