#pragma once
// The message catalogue: English and Japanese texts keyed by the Korean source text, and the
// interface language, decided once per process.

#include "LS.h"
#include "Lang.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace Loc {

// The interface language: decided at first use from KELVARA_LANG, the arguments, the bundle
// identifier and the system's preferred languages, then kept for the process.
Lang lang();
// Korean key → English text, and Korean key → Japanese text; 152 rows each.
const QHash<QString, QString>& table();
const QHash<QString, QString>& ja();
bool english();
// The table of the interface language; none for Korean.
const QHash<QString, QString>* current();
// The language the user's system prefers, read afresh each time.
Lang systemLang();

// Korean texts that name a facility this platform calls otherwise (the file manager, the system's
// name and version); keys not listed show their own text.
const QHash<QString, QString>& koreanOnLinux();

// The language choice as a pure function: the first rule that applies decides.
Lang choose(const std::optional<QString>& kelvaraLang, const QStringList& arguments,
            const std::optional<QString>& bundleIdentifier, const QStringList& preferredLanguages);
Lang systemLangFrom(const QStringList& preferredLanguages);

// What the choice is made from; the program calls it once, before any text is shown. Programs
// that never call it (the test programs) have no bundle identifier and get Korean.
void configure(const QStringList& arguments, const std::optional<QString>& bundleIdentifier);
// Sets the interface language outright; for tests that check texts in a given language.
void setLang(Lang lang);

// The message in the interface language; L() is the same.
QString text(const LS& message);
// The message in the given language.
QString text(const LS& message, Lang lang);

} // namespace Loc
