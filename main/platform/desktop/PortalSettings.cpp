#include "PortalSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// The portal answers Read with the value wrapped in one more variant than the signal carries;
// take off every wrapping, a few at most.
QVariant unwrapped(QVariant value) {
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

PortalSettings::PortalSettings(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , bus(std::move(bus)) {
    if (!this->bus.isConnected()) return;
    // QtDBus finds the slot's argument types by name: until QDBusVariant is registered, the
    // connection fails and no change would ever be heard.
    qRegisterMetaType<QDBusVariant>();
    const bool following = this->bus.connect(service(), path(), interface(), QStringLiteral("SettingChanged"),
                                             this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!following) qWarning("Desktop settings: cannot follow the portal's changes");
}

void PortalSettings::read(const QString& group, const QString& key) {
    if (!bus.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service(), path(), interface(), QStringLiteral("Read"));
    call << group << key;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) return;
        Q_EMIT valueChanged(group, key, unwrapped(reply.value().variant()));
    });
}

void PortalSettings::follow(const QString& group, const QString& key,
                            std::function<void(const QVariant&)> onValue) {
    connect(this, &PortalSettings::valueChanged, this,
            [group, key, onValue = std::move(onValue)](const QString& g, const QString& k,
                                                       const QVariant& value) {
                if (g == group && k == key) onValue(value);
            });
    read(group, key);
}

void PortalSettings::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    Q_EMIT valueChanged(group, key, unwrapped(value.variant()));
}
