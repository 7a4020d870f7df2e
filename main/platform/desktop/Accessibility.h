#pragma once
// The desktop's request to reduce motion, read once and followed while the program runs.
//
// GNOME says so with org.gnome.desktop.interface enable-animations = false, KDE with an
// AnimationDurationFactor of 0 in its global settings; both reach us through the desktop portal.
// Without a portal, or when neither says so, motion is not reduced.

#include <QObject>

#include <functional>
#include <optional>

class PortalSettings;
class QDBusConnection;

class Accessibility : public QObject {
    Q_OBJECT
public:
    // The program's one instance, following the session bus; made at first use.
    static Accessibility& instance();

    explicit Accessibility(const QDBusConnection& bus, QObject* parent = nullptr);

    // Cheap: the last value heard, never a round trip to the desktop.
    bool reduceMotion() const;

    // Fixes the answer whatever the desktop says; none follows the desktop again. For tests.
    void forceReduceMotion(std::optional<bool> reduce);

Q_SIGNALS:
    void reduceMotionChanged();

private:
    void update(const std::function<void()>& change);

    PortalSettings* portal = nullptr;
    bool gnomeReduces = false;
    bool kdeReduces = false;
    std::optional<bool> forced;
};
