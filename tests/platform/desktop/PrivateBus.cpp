#include "PrivateBus.h"

#include "platform/desktop/PortalSettings.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

PrivateBus::PrivateBus() {
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1"),
                  QStringLiteral("--address=unix:path=") + folder.filePath(QStringLiteral("bus"))});
    // The address stays empty, so isRunning() reports false.
    if (!daemon.waitForStarted(5000)) return;
    // Output may come in pieces; this waits for a whole line or gives up.
    while (!daemon.canReadLine() && daemon.waitForReadyRead(5000)) {
    }
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // Qt keeps connections by name for the whole process; a leftover one would be handed to the
    // next test using that name.
    for (const QString& name : names)
        QDBusConnection::disconnectFromBus(name);
    daemon.kill();
    daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString& name) {
    names.append(name);
    return QDBusConnection::connectToBus(busAddress, name);
}

FakePortal::FakePortal(QDBusConnection bus)
    : bus(bus) {
    bus.registerObject(PortalSettings::path(), this, QDBusConnection::ExportAllSlots);
    bus.registerService(PortalSettings::service());
}

QDBusVariant FakePortal::Read(const QString& group, const QString& key) {
    const auto found = values.constFind(group + "/" + key);
    if (found == values.constEnd()) {
        // Once an error reply is sent, Qt ignores the returned value.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return {};
    }
    // The portal wraps the value in one more variant than its signal does.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
}

void FakePortal::announce(const QString& group, const QString& key, const QVariant& value) {
    announceFrom(bus, group, key, value);
}

void FakePortal::announceFrom(QDBusConnection bus, const QString& group, const QString& key,
                              const QVariant& value) {
    // The path and interface match the portal's, whichever connection sends it; only the sender
    // differs.
    QDBusMessage signal = QDBusMessage::createSignal(PortalSettings::path(), PortalSettings::interface(),
                                                     QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    bus.send(signal);
}
