#include "SingleInstance.h"

#include "platform/FileUrl.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
// How long a later launch waits for the running instance to answer.
constexpr int answerTimeout = 5000;
} // namespace

SingleInstance::SingleInstance(const QDBusConnection& bus, const QString& identifier, QObject* parent)
    : QObject(parent)
    , bus(bus)
    , name(identifier) {
    programOf = [](quint32 pid) {
        return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    };
    program = programOf(static_cast<quint32>(QCoreApplication::applicationPid()));
}

SingleInstance::~SingleInstance() {
    release();
}

void SingleInstance::release() {
    if (!registered) return;
    registered = false;
    bus.unregisterObject(*objectPath(name));
    bus.unregisterService(name);
}

std::optional<QString> SingleInstance::objectPath(const QString& identifier) {
    // A well-known bus name of two or more elements, each a letter, digit, "_" or "-" run that
    // does not start with a digit; "-" has no place in an object path and becomes "_".
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    if (identifier.size() > 255 || !form.match(identifier).hasMatch()) return std::nullopt;
    QString path = QLatin1Char('/') + identifier;
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

SingleInstance::Role SingleInstance::claim(const QStringList& paths) {
    const std::optional<QString> path = objectPath(name);
    if (!path || !bus.isConnected() || !bus.interface()) return Role::alone;
    // Twice: the instance that held the name may have ended between the attempt and the hand-over.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (registerName()) return Role::first;
        if (!bus.isConnected()) return Role::alone;
        if (heldByOtherCopy()) return Role::otherCopy;
        if (handOver(paths)) return Role::handedOver;
    }
    return Role::alone;
}

SingleInstance::Role SingleInstance::takeName() {
    if (registered) return Role::first;
    if (!objectPath(name) || !bus.isConnected() || !bus.interface()) return Role::alone;
    return registerName() ? Role::first : Role::alone;
}

bool SingleInstance::registerName() {
    const QString path = *objectPath(name);
    if (!bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots)) return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        registered = true;
        return true;
    }
    bus.unregisterObject(path);
    return false;
}

bool SingleInstance::heldByOtherCopy() {
    // The bus itself vouches for the holder's process; a holder that cannot be told apart is
    // taken for the same copy, as before.
    const QDBusReply<uint> pid = bus.interface()->servicePid(name);
    if (!pid.isValid()) return false;
    const QString theirs = programOf(pid.value());
    return !theirs.isEmpty() && !program.isEmpty() && theirs != program;
}

bool SingleInstance::handOver(const QStringList& paths) {
    const QString path = *objectPath(name);
    QDBusMessage call;
    if (paths.isEmpty()) {
        call = QDBusMessage::createMethodCall(name, path, interfaceName(), QStringLiteral("Activate"));
        call << QVariantMap();
    } else {
        QStringList uris;
        for (const QString& file : paths)
            uris.append(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
        call = QDBusMessage::createMethodCall(name, path, interfaceName(), QStringLiteral("Open"));
        call << uris << QVariantMap();
    }
    // Events go on while waiting, so an instance in this very process can answer too.
    const QDBusMessage answer = bus.call(call, QDBus::BlockWithGui, answerTimeout);
    if (answer.type() == QDBusMessage::ReplyMessage) return true;
    // A running instance that is busy answers late, yet the bus has queued the request for it: a
    // second orb would only compete with it.
    if (answer.errorName() != QStringLiteral("org.freedesktop.DBus.Error.NoReply")) return false;
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(name);
    return owned.isValid() && owned.value();
}

void SingleInstance::Activate(const QVariantMap&) {
    Q_EMIT activateRequested();
}

void SingleInstance::Open(const QStringList& uris, const QVariantMap&) {
    QStringList paths;
    for (const QString& uri : uris)
        if (const std::optional<QString> path = FileUrl::localPath(QUrl(uri, QUrl::StrictMode)))
            paths.append(*path);
    Q_EMIT openRequested(paths);
}

void SingleInstance::ActivateAction(const QString& action, const QVariantList&, const QVariantMap&) {
    if (action == QStringLiteral("quit")) Q_EMIT quitRequested();
}

void SingleInstance::requestQuit(const QDBusConnection& bus, const QString& identifier) {
    const std::optional<QString> path = objectPath(identifier);
    if (!path || !bus.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(identifier, *path, interfaceName(), QStringLiteral("ActivateAction"));
    call << QStringLiteral("quit") << QVariantList() << QVariantMap();
    call.setAutoStartService(false);
    QDBusConnection(bus).call(call, QDBus::NoBlock);
}
