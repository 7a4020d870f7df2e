#pragma once
// The usage counters: how often the program's features are used and which kinds of errors occur,
// kept in the user defaults and sent, while the user's statistics switch is on, as query items of
// the update feed request to the product's update server, which relays the feed. A count is
// reduced only after the server has answered, so a failed request loses nothing. Nothing else
// leaves the machine: no installation id, no file names, no paths. Everything runs on the main
// thread. The counts live in the user defaults; an instance holds what one run remembers besides
// (the request in flight) and the clock it reads the day from. The program has one, shared().

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ImageFormat;

class Usage {
public:
    // The clock that says what time it is.
    using Clock = std::function<QDateTime()>;

    explicit Usage(Clock clock = [] { return QDateTime::currentDateTimeUtc(); });
    // The program's own, with the real clock, made on first use.
    static Usage& shared();

    // The counter keys, in the order they are sent. A key outside this list is never stored.
    static const QStringList& keys();
    // The most a count holds until it is confirmed or deleted.
    static constexpr qint64 cap = 100000;

    // The relayed feed for automatic checks and for checks the user asked for: the update server
    // (an information entry) with "/appcast.xml" and "/appcast-now.xml". Empty when no server is
    // configured or its address is not https (plain http only on a loopback address).
    static QString relayFeed();
    static QString relayManualFeed();

    // Self-test runs, runs with "--qa" and builds that cannot check update signatures neither
    // count nor send. Computed at each use.
    static bool isTestRun();

    // The statistics switch; on unless a Bool false is stored. Switching it off deletes every
    // count at once and forgets the request in flight.
    static bool enabled();
    void setEnabled(bool on);

    // Adds n (at least 1) to a key's count, capped; nothing while off or in a test run.
    static void add(const QString& key, qint64 n = 1);
    // One conversion job to the format.
    static void add(ImageFormat format);
    // One failed file under each key of ConversionError::usageKey, repeats counted; a key that is
    // not an error key counts as "e_other".
    static void add(const QStringList& failureKeys);

    // The program has launched and shows the orb: counts a "crash" when the last run never ended
    // cleanly, then marks this run as running.
    void launched();
    // The program is about to end cleanly (also on SIGTERM, SIGINT and SIGHUP).
    static void terminating();

    // The address the updater asks its feed from: the relayed feed with the usage items, or none
    // when the request must go past the relay (off, a test run, or right after a relay failure).
    // manual is true for a check the user asked for. Remembers what the request carries.
    std::optional<QString> feedURL(bool manual);
    // The relayed feed has answered and parsed ("feed loaded"): what the last request carried is
    // confirmed and subtracted. Whatever fails after that point (download, verification) must not
    // report a relay failure; one that comes all the same is ignored, so counts are never sent
    // twice.
    void delivered();
    // The relayed feed request failed before the feed loaded: the counts stay for a later request,
    // and the next request goes past the relay without usage items.
    void relayFailed();

    // Today in Seoul time, "yyyy-MM-dd": the day the server counts in.
    QString today() const;
    static QString dayOf(const QDateTime& instant);

private:
    // The request in flight: what the last relayed feed request carried, until it is answered.
    struct Session {
        std::vector<std::pair<QString, qint64>> sending;
        bool sentFirst = false;
        // The feed of the request in flight has loaded; a relay failure reported after it is moot.
        bool confirmed = false;
        // This run has already marked itself as running.
        bool launched = false;
    };

    // The query items of a relayed request, remembering what it carries.
    QList<std::pair<QString, QString>> usageItems();

    Clock clock;
    Session session;
};
