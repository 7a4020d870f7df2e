/*
 * Turns a moment into a short relative date and time, using ICU where it can make a formatter for
 * the locale and a small built-in word table otherwise. Formatters are cached by locale name
 * behind one mutex and live as long as the program. The fallback takes the current time as an
 * argument, so its idea of today is set by the caller.
 */
#include "CheckedFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/udisplaycontext.h>
#include <unicode/unistr.h>

#include <QMutex>

#include <map>
#include <memory>

namespace {

struct Words {
    const char* today;
    const char* yesterday;
    // Where the day word goes with the time: %1 the word, %2 the time.
    const char* withTime;
};

const Words& wordsFor(QLocale::Language language) {
    static const Words korean{"오늘", "어제", "%1 %2"};
    static const Words japanese{"今日", "昨日", "%1 %2"};
    static const Words english{"today", "yesterday", "%1, %2"};
    if (language == QLocale::Korean) return korean;
    if (language == QLocale::Japanese) return japanese;
    return english;
}

// Returns null when ICU has no formatter to give; format() reads that as a call for the fallback.
std::unique_ptr<icu::DateFormat> makeFormat(const QLocale& locale) {
    const icu::Locale where(locale.name().toUtf8().constData());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMediumRelative, icu::DateFormat::kShort, where));
    if (!format) return nullptr;
    // The date stands inside a sentence ("checked today, 9:41"), never at its start.
    UErrorCode status = U_ZERO_ERROR;
    format->setContext(UDISPCTX_CAPITALIZATION_FOR_MIDDLE_OF_SENTENCE, status);
    return format;
}

} // namespace

namespace CheckedFormat {

QString format(const QDateTime& instant, const QLocale& locale) {
    static QMutex lock;
    static std::map<QString, std::unique_ptr<icu::DateFormat>> formats;
    // Held through the formatting as well as the lookup, because threads asking for the same
    // locale share one formatter.
    const QMutexLocker held(&lock);
    auto found = formats.find(locale.name());
    // A null result is stored too, so a locale that failed once is not tried again.
    if (found == formats.end()) found = formats.emplace(locale.name(), makeFormat(locale)).first;
    if (!found->second) return fallback(instant, QDateTime::currentDateTime(), locale);
    icu::UnicodeString text;
    found->second->format(UDate(instant.toMSecsSinceEpoch()), text);
    // The length is passed because ICU's UTF-16 buffer need not end in a zero; QString copies the
    // text before the buffer goes.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString fallback(const QDateTime& instant, const QDateTime& now, const QLocale& locale) {
    // Both moments are taken to local time first, so the day changes at the user's midnight.
    const QDateTime local = instant.toLocalTime();
    const QDate day = local.date();
    const QDate today = now.toLocalTime().date();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    const Words& words = wordsFor(locale.language());
    // With today the 12th, the 11th is yesterday; the 10th, and the 13th too, get a plain date.
    const char* word = day == today ? words.today : day == today.addDays(-1) ? words.yesterday : nullptr;
    if (!word) return locale.toString(day, QLocale::ShortFormat) + QLatin1Char(' ') + time;
    return QString::fromUtf8(words.withTime).arg(QString::fromUtf8(word), time);
}

} // namespace CheckedFormat
