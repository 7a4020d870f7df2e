/*
 * Keeps capped counters in UserSettings and reports them as query items of the update feed's
 * address. feedURL() builds the address through usageItems(), which notes in the session what the
 * request carries without touching the stored counts. Then either delivered() subtracts exactly
 * those amounts, or relayFailed() forgets them and makes the next request skip the relay.
 * launched() and terminating() maintain a stored running mark, from which the next launch tells a
 * crash. Counting and sending both stop while the switch is off or in a test run.
 */
#include "Usage.h"

#include "engine/ImageFormat.h"
#include "platform/AppInfo.h"
#include "platform/ServiceUrl.h"
#include "platform/TestRun.h"
#include "platform/UserSettings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <utility>
#include <vector>

namespace {

// Shared by keys(), which splices these into the full list, and by the failure overload of add(),
// which folds whatever is not listed here into "e_other".
const QStringList& failureKeys() {
    static const QStringList list = {
        QStringLiteral("e_read"),  QStringLiteral("e_dest"), QStringLiteral("e_write"),
        QStringLiteral("e_big"),   QStringLiteral("e_lock"), QStringLiteral("e_fit"),
        QStringLiteral("e_other"),
    };
    return list;
}

// A stored count as the counters use it: garbage reads as 0, more than the cap as the cap.
qint64 storedCount(const QString& key) {
    return std::min(UserSettings::usageCount(key).value(), Usage::cap);
}

// The leading decimal number of a version text ("12", "22.04", "6.1.0-13-amd64").
std::optional<qint64> leadingNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+"));
    const QRegularExpressionMatch match = digits.match(text.trimmed());
    // Stays false without leading digits and also when the digits overflow 64 bits, so both cases
    // end as no number.
    bool ok = false;
    const qint64 number = match.hasMatch() ? match.captured().toLongLong(&ok) : 0;
    if (!ok) return std::nullopt;
    return number;
}

// Reports the major number alone: "22.04" becomes "22". A product version that does not start with
// a digit falls back to the kernel's, so "6.1.0" gives "6", and "0" is the last resort.
QString osVersion() {
    if (const auto version = leadingNumber(QSysInfo::productVersion())) return QString::number(*version);
    return QString::number(leadingNumber(QSysInfo::kernelVersion()).value_or(0));
}

// This is the architecture Qt was built for, which can differ from the machine's own when the
// program runs translated.
QString cpuFamily() {
    const QString architecture = QSysInfo::buildCpuArchitecture();
    if (architecture == QLatin1String("x86_64") || architecture == QLatin1String("i386"))
        return QStringLiteral("intel");
    return architecture;
}

// The build number when the entry is a whole decimal number above 0.
std::optional<qint64> buildNumber() {
    // A sign passes the pattern, so "+12" gives 12, while "-3" is turned away by the range check
    // below and "1.2" by the pattern itself.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const std::optional<QString> build = AppInfo::current().build();
    if (!build || !whole.match(*build).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 number = build->toLongLong(&ok);
    if (!ok || number <= 0) return std::nullopt;
    return number;
}

// Joins path to the server's own path and drops any query and fragment. Trailing slashes go first,
// so a base of "/kv//" with "/appcast.xml" gives "/kv/appcast.xml". The result is empty when
// ServiceUrl does not allow the address.
QString relayAddress(const QString& path) {
    QUrl url(AppInfo::current().updateServer(), QUrl::StrictMode);
    if (!ServiceUrl::isAllowed(url)) return {};
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

Usage::Usage(Clock clock)
    : clock(std::move(clock)) {}

Usage& Usage::shared() {
    static Usage own;
    return own;
}

// Overwrites sentFirst and sending, so the session describes the newest request alone. The stored
// counts stay as they are until delivered().
QList<std::pair<QString, QString>> Usage::usageItems() {
    Session& state = session;
    QList<std::pair<QString, QString>> items = {
        {QStringLiteral("s"), QStringLiteral("1")},
        {QStringLiteral("os"), osVersion()},
        {QStringLiteral("cpu"), cpuFamily()},
    };
    if (const auto build = buildNumber()) items.append({QStringLiteral("b"), QString::number(*build)});
    // The stored day is written by delivered(), so "n" goes along until a request of the current
    // Seoul day has been confirmed.
    if (UserSettings::usageLastDay.stored() != today())
        items.append({QStringLiteral("n"), QStringLiteral("1")});
    state.sentFirst = !UserSettings::usageFirstSent.value();
    if (state.sentFirst) items.append({QStringLiteral("first"), QStringLiteral("1")});
    state.sending.clear();
    for (const QString& key : Usage::keys()) {
        const qint64 count = storedCount(key);
        if (count <= 0) continue;
        items.append({key, QString::number(count)});
        state.sending.emplace_back(key, count);
    }
    return items;
}

const QStringList& Usage::keys() {
    static const QStringList list =
        QStringList{
            QStringLiteral("jpg"),    QStringLiteral("png"),   QStringLiteral("heic"), QStringLiteral("webp"),
            QStringLiteral("tiff"),   QStringLiteral("gif"),   QStringLiteral("bmp"),  QStringLiteral("pdf"),
            QStringLiteral("merge"),  QStringLiteral("split"), QStringLiteral("fit"),  QStringLiteral("crop"),
            QStringLiteral("folder"),
        } +
        failureKeys() +
        QStringList{QStringLiteral("e_update"), QStringLiteral("crash"), QStringLiteral("hang")};
    return list;
}

QString Usage::relayFeed() {
    return relayAddress(QStringLiteral("/appcast.xml"));
}

QString Usage::relayManualFeed() {
    return relayAddress(QStringLiteral("/appcast-now.xml"));
}

// The arguments can be read only once the application object exists, hence the check before them.
bool Usage::isTestRun() {
    if (UserSettings::areIgnored()) return true;
    if (QCoreApplication::instance() && TestRun::requested(QCoreApplication::arguments())) return true;
    return AppInfo::current().publicKey().isEmpty();
}

bool Usage::enabled() {
    return UserSettings::usageEnabled.value();
}

void Usage::setEnabled(bool on) {
    UserSettings::usageEnabled.set(on);
    if (on) return;
    for (const QString& key : keys())
        UserSettings::usageCount(key).remove();
    // An answer to a request already under way would otherwise subtract its old amounts from
    // counts begun anew after switching back on.
    session.sending.clear();
}

void Usage::add(const QString& key, qint64 n) {
    if (n < 1 || !enabled() || isTestRun() || !keys().contains(key)) return;
    const qint64 count = storedCount(key);
    // Compares with the room left instead of adding first, so a huge n cannot overflow: with 99990
    // stored and n = 25 the room is 10, and the count becomes the cap.
    UserSettings::usageCount(key).set(n >= cap - count ? cap : count + n);
}

void Usage::add(ImageFormat format) {
    add(format == ImageFormat::jpeg ? QStringLiteral("jpg") : format.toString());
}

// Other counter keys are folded too: "e_update" is in keys() but not in failureKeys(), so it
// counts as "e_other" here.
void Usage::add(const QStringList& failures) {
    for (const QString& key : failures)
        add(failureKeys().contains(key) ? key : QStringLiteral("e_other"));
}

void Usage::launched() {
    // A second call in the same run would take this run for a crashed one.
    if (isTestRun() || std::exchange(session.launched, true)) return;
    // The old mark must be read before it is set for this run. It is set even while statistics are
    // off, when add() does nothing.
    if (UserSettings::usageRunning.value()) add(QStringLiteral("crash"));
    UserSettings::usageRunning.set(true);
}

void Usage::terminating() {
    // A test run never sets the mark, so it must not clear one that belongs to a regular run
    // either.
    if (isTestRun()) return;
    UserSettings::usageRunning.set(false);
}

std::optional<QString> Usage::feedURL(bool manual) {
    if (!enabled() || isTestRun()) return std::nullopt;
    Session& state = session;
    // The flag is used up by one request. It is kept in UserSettings rather than the session, and
    // is not consumed while the switch is off or in a test run.
    if (UserSettings::usageSkipRelayOnce.value()) {
        UserSettings::usageSkipRelayOnce.set(false);
        return std::nullopt;
    }
    QUrl url(manual ? relayManualFeed() : relayFeed());
    // Opens a new request: until delivered() sets this again, relayFailed() takes effect.
    state.confirmed = false;
    if (url.isEmpty()) {
        // The request goes elsewhere and carries nothing: nothing of it can be confirmed.
        state.sending.clear();
        state.sentFirst = false;
        return std::nullopt;
    }
    QUrlQuery query;
    query.setQueryItems(usageItems());
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void Usage::delivered() {
    Session& state = session;
    state.confirmed = true;
    const QString day = today();
    // Nothing was carried and the day is already noted, so there is nothing to write.
    if (state.sending.empty() && !state.sentFirst && UserSettings::usageLastDay.stored() == day) return;
    // Subtracting rather than zeroing keeps what was counted while the request was under way: 5
    // sent and 7 stored leave 2. The exchange empties the list first, so a second call subtracts
    // nothing.
    for (const auto& [key, sent] : std::exchange(state.sending, {})) {
        const qint64 left = storedCount(key) - sent;
        UserSettings::usageCount(key).set(left < 1 ? 0 : left);
    }
    if (std::exchange(state.sentFirst, false)) UserSettings::usageFirstSent.set(true);
    UserSettings::usageLastDay.set(day);
}

// Dropping the list loses no counts, since they were never reduced in UserSettings; a later
// usageItems() collects them again.
void Usage::relayFailed() {
    Session& state = session;
    if (state.confirmed) return;
    state.sending.clear();
    state.sentFirst = false;
    UserSettings::usageSkipRelayOnce.set(true);
}

QString Usage::today() const {
    return dayOf(clock());
}

// The day turns at 15:00 UTC: an instant at 16:00 UTC is 01:00 of the next day in Seoul. The C
// locale keeps the digits and the format independent of the user's language.
QString Usage::dayOf(const QDateTime& instant) {
    // Korea has kept +9 h without daylight saving since 1988: the fixed zone stands in where the
    // time-zone database is missing.
    static const QTimeZone seoul = [] {
        QTimeZone zone("Asia/Seoul");
        return zone.isValid() ? zone : QTimeZone(9 * 3600);
    }();
    return QLocale::c().toString(instant.toTimeZone(seoul).date(), QStringLiteral("yyyy-MM-dd"));
}
