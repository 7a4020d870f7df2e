#pragma once
// One running instance per user: the first launch takes the program's name on the session bus
// and answers the freedesktop application interface (Open, Activate) there; a later launch hands
// its files to it, or asks it to come forward, and ends. A copy that moves itself elsewhere asks
// the running one to quit through the interface's "quit" action.
//
// The hand-over is for launches of the same copy (the same program file). A launch of another
// copy, such as a newer download beside the installed one, hears that the name is taken by
// another copy and decides for itself; it can then take the name over. An instance that begins
// to quit lets the name go at once, so that a launch meanwhile starts an orb of its own rather
// than hand its files to a program on its way out.
//
// What arrives over the bus is outside input: only file URLs naming local files are passed on,
// everything else is dropped. The session bus is the user's own, so callers need no further check.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    enum class Role {
        // This is the running instance: requests arrive through the signals below.
        first,
        // Another instance took the files (or came forward); this one should end.
        handedOver,
        // No bus, no usable name, or the other instance did not answer: this one runs by itself.
        alone,
        // Another copy of the program holds the name; nothing was handed over.
        otherCopy,
    };

    // identifier: the program's bus name, such as "app.kelvara.prototype".
    SingleInstance(const QDBusConnection& bus, const QString& identifier, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the name, or hands the files (absolute local paths) to the instance of the same copy
    // that has it.
    Role claim(const QStringList& paths);
    // Takes the name when it is free, handing nothing over: first or alone.
    Role takeName();
    // Lets the name go: later launches no longer reach this instance.
    void release();

    // Which copy is which: this process's program file, and how the holder's is found (from
    // /proc). Tests put in their own.
    QString program;
    std::function<QString(quint32 pid)> programOf;

    // The object path of an identifier ("/app/kelvara/prototype"); none when the identifier is no
    // valid bus name.
    static std::optional<QString> objectPath(const QString& identifier);

    static QString interfaceName() { return QStringLiteral("org.freedesktop.Application"); }

    // Asks the instance that holds identifier's name to quit; does not wait for it.
    static void requestQuit(const QDBusConnection& bus, const QString& identifier);

public Q_SLOTS:
    // The interface on the bus.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    // Only "quit" is an action of ours; any other name is ignored.
    Q_SCRIPTABLE void ActivateAction(const QString& action, const QVariantList& parameter,
                                     const QVariantMap& platformData);

Q_SIGNALS:
    // Local files another launch was given; possibly empty when it named none usable.
    void openRequested(const QStringList& paths);
    // Another launch without files: the program should come forward.
    void activateRequested();
    // Another copy asked this one to end.
    void quitRequested();

private:
    bool handOver(const QStringList& paths);
    bool heldByOtherCopy();
    bool registerName();

    QDBusConnection bus;
    QString name;
    bool registered = false;
};
