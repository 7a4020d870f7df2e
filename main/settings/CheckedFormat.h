#pragma once
// When the last update check answered, as the Updates card shows it: a medium date with a short
// time, the date said relatively ("today", "yesterday") where the locale has words for it, in the
// user's locale. Formatters are made once per locale and kept.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace CheckedFormat {

// The instant in the locale, relative to the current day.
QString format(const QDateTime& instant, const QLocale& locale = QLocale());
// The same without the locale library: today and yesterday in Korean, Japanese or English words
// (by the locale's language; English for others), any other day as the locale's medium date.
QString fallback(const QDateTime& instant, const QDateTime& now, const QLocale& locale);

} // namespace CheckedFormat
