#pragma once
// A D-Bus daemon of the test's own, with a stand-in for the desktop portal's settings on it.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool isRunning() const { return !busAddress.isEmpty(); }
    // A new connection to the bus under its own name.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString busAddress;
    QStringList names;
};

// Answers Settings.Read from a table and sends SettingChanged, as the portal does.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Registers the portal's service and object on bus.
    explicit FakePortal(QDBusConnection bus);

    QHash<QString, QVariant> values; // "group/key" → value
    void announce(const QString& group, const QString& key, const QVariant& value);
    // Sends the same signal from any connection, as an impostor would.
    static void announceFrom(QDBusConnection bus, const QString& group, const QString& key,
                             const QVariant& value);

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key);

private:
    QDBusConnection bus;
};
