#pragma once
// The desktop's settings as the XDG desktop portal publishes them (org.freedesktop.portal.Settings):
// values read once, asynchronously, and every later change the portal reports.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QDBusVariant;

class PortalSettings : public QObject {
    Q_OBJECT
public:
    static QString service() { return QStringLiteral("org.freedesktop.portal.Desktop"); }
    static QString path() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString interface() { return QStringLiteral("org.freedesktop.portal.Settings"); }

    // Follows the portal's change signal on the given bus, from the portal's own service only: a
    // signal of the same name sent by any other peer is ignored.
    explicit PortalSettings(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Asks for one value; the answer comes through valueChanged, never inside this call. Without a
    // portal, or when it does not know the key, nothing comes.
    void read(const QString& group, const QString& key);
    // Reads one value and follows it: onValue gets the value read and every change of it, as long
    // as this object lives.
    void follow(const QString& group, const QString& key, std::function<void(const QVariant&)> onValue);

Q_SIGNALS:
    // A value read or changed, with the variant wrapping of the reply taken off.
    void valueChanged(const QString& group, const QString& key, const QVariant& value);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    QDBusConnection bus;
};
