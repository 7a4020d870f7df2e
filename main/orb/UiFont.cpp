#include "UiFont.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>

namespace {

// Dots per logical inch that fonts in points are laid out at on the device.
double logicalDpi(const QPaintDevice* device) {
    if (device) return device->logicalDpiY();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
    return 96;
}

} // namespace

QFont uiFont(double pixels, QFont::Weight weight, double tracking, const QPaintDevice* device) {
    QFont font;
    font.setPointSizeF(pixels * 72 / logicalDpi(device));
    font.setWeight(weight);
    if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}
