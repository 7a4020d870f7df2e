/*
 * Turns two desktop settings into one answer on reduced motion. Each value heard passes a strict
 * type check, then goes through update, which stores it and compares the combined answer before
 * and after. A forced answer outranks both desktops, and otherwise either one is enough.
 */
#include "Accessibility.h"

#include "PortalSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>

namespace {

// GNOME's switch: a boolean, and only a boolean, false turns animations off.
bool turnsAnimationsOff(const QVariant& enableAnimations) {
    return enableAnimations.metaType() == QMetaType::fromType<bool>() && !enableAnimations.toBool();
}

// KDE's duration factor: kept as text in its configuration file, so the portal may pass either.
bool isZeroFactor(const QVariant& factor) {
    // Stays false for text that is no number and for types not listed, so neither counts as zero:
    // " 0.0 " gives true, "fast" and "0.5" give false.
    bool isNumber = false;
    double value = 1;
    switch (factor.metaType().id()) {
    case QMetaType::QString:
        value = factor.toString().trimmed().toDouble(&isNumber);
        break;
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        value = factor.toDouble(&isNumber);
        break;
    default:
        break;
    }
    return isNumber && value == 0;
}

} // namespace

Accessibility& Accessibility::instance() {
    // The application object owns the instance and deletes it; the QPointer then turns null, so no
    // dangling pointer is handed out.
    static QPointer<Accessibility> shared;
    if (!shared) shared = new Accessibility(QDBusConnection::sessionBus(), QCoreApplication::instance());
    return *shared;
}

Accessibility::Accessibility(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , portal(new PortalSettings(bus, this)) {
    // The answer arrives after the constructor has returned, so until then reduceMotion() says
    // false.
    portal->follow(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                   [this](const QVariant& value) {
                       const bool reduces = turnsAnimationsOff(value);
                       update([&] { gnomeReduces = reduces; });
                   });
    portal->follow(QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"),
                   [this](const QVariant& value) {
                       const bool reduces = isZeroFactor(value);
                       update([&] { kdeReduces = reduces; });
                   });
}

bool Accessibility::reduceMotion() const {
    if (forced) return *forced;
    return gnomeReduces || kdeReduces;
}

void Accessibility::forceReduceMotion(std::optional<bool> reduce) {
    update([&] { forced = reduce; });
}

void Accessibility::update(const std::function<void()>& change) {
    // Must be taken before the change runs. If GNOME already reduces motion and KDE joins in, the
    // answer stays true and no signal goes out.
    const bool before = reduceMotion();
    change();
    if (reduceMotion() != before) Q_EMIT reduceMotionChanged();
}
