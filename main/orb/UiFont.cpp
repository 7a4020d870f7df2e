#include "UiFont.h"

#include "engine/Loc.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QSet>

namespace {

// Dots per logical inch that fonts in points are laid out at on the device.
double logicalDpi(const QPaintDevice* device) {
    if (device) return device->logicalDpiY();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
    return 96;
}

} // namespace

std::optional<QString> uiFamily(Lang lang, const std::function<bool(const QString&)>& installed) {
    QString family;
    switch (lang) {
    case Lang::ko:
        family = QStringLiteral("Noto Sans CJK KR");
        break;
    case Lang::ja:
        family = QStringLiteral("Noto Sans CJK JP");
        break;
    case Lang::en:
        return std::nullopt;
    }
    if (!installed(family)) return std::nullopt;
    return family;
}

std::optional<QString> uiFamily(Lang lang) {
    // The font database needs the GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    // Fonts are made at every paint; the installed families are read once.
    static const QSet<QString> families = [] {
        const QStringList names = QFontDatabase::families();
        return QSet<QString>(names.begin(), names.end());
    }();
    return uiFamily(lang, [](const QString& family) { return families.contains(family); });
}

QFont uiFont(double pixels, QFont::Weight weight, double tracking, const QPaintDevice* device) {
    QFont font;
    if (const std::optional<QString> family = uiFamily(Loc::lang())) font.setFamily(*family);
    font.setPointSizeF(pixels * 72 / logicalDpi(device));
    font.setWeight(weight);
    if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}
