/*
 * Settles on light or dark from three sources in falling order: a forced scheme, the portal's
 * preference, the palette's window colour. Portal answers, palette events and force() each change
 * their own source inside update, which signals only when the resulting scheme differs. A source
 * that is outranked is still kept current, ready for when those above it fall away.
 */
#include "Appearance.h"

#include "PortalSettings.h"

#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

Appearance& Appearance::instance() {
    static QPointer<Appearance> shared;
    if (!shared) shared = new Appearance(QDBusConnection::sessionBus(), QCoreApplication::instance());
    return *shared;
}

Appearance::Appearance(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , portal(new PortalSettings(bus, this)) {
    // A later value without a preference empties portalScheme again, which hands the decision back
    // to the palette.
    portal->follow(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                   [this](const QVariant& value) { update([&] { portalScheme = fromPortalValue(value); }); });
    // Called without update: nobody can be connected yet, so there is no change to announce.
    readPalette();
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ColorScheme Appearance::scheme() const {
    if (forced) return *forced;
    if (portalScheme) return *portalScheme;
    return paletteScheme;
}

void Appearance::force(std::optional<ColorScheme> scheme) {
    update([&] { forced = scheme; });
}

std::optional<ColorScheme> Appearance::fromPortalValue(const QVariant& value) {
    // The portal sends an unsigned 32-bit number; a value of any other type is not trusted.
    if (value.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    switch (value.toUInt()) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return std::nullopt;
    }
}

ColorScheme Appearance::fromWindowColor(const QColor& window) {
    // The lightness runs from 0 to 1: #202020 gives about 0.13 and is dark, #808080 about 0.502
    // and is light. An invalid colour counts as light.
    return window.isValid() && window.lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

bool Appearance::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees the events of other objects too, so those not meant
    // for the application itself are left out here.
    if (watched == QCoreApplication::instance() &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        update([this] { readPalette(); });
    return QObject::eventFilter(watched, event);
}

void Appearance::update(const std::function<void()>& change) {
    const ColorScheme before = scheme();
    change();
    if (scheme() != before) Q_EMIT changed();
}

void Appearance::readPalette() {
    // Without a GUI application there is no palette to go by.
    paletteScheme = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                        ? fromWindowColor(QGuiApplication::palette().color(QPalette::Window))
                        : ColorScheme::light;
}
