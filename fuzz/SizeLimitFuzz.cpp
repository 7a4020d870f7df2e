// The size-limit parser. The input is typed text (UTF-8). Whatever is typed, the parser gives
// nothing or a byte count that fits 64 bits and is never negative; blanks anywhere change
// nothing; and every limit the dialog accepts reads back from its own label to about itself.

#include "FuzzSupport.h"

#include "engine/Loc.h"
#include "engine/SizeLimit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString typed = QString::fromUtf8(Fuzz::bytesOf(data, size));
    const auto bytes = SizeLimit::parse(typed);
    if (!bytes) return 0;
    Fuzz::require(*bytes >= 0, "a parsed limit is never negative", typed);

    QString spaced;
    for (const QChar c : typed)
        spaced += QStringLiteral(" ") + c;
    Fuzz::require(SizeLimit::parse(spaced) == bytes, "blanks change nothing", typed);

    if (*bytes < SizeLimit::smallestTyped || *bytes > SizeLimit::largestTyped) return 0;
    // Labels round to one decimal of a megabyte or cut to whole kilobytes.
    for (const Lang lang : {Lang::ko, Lang::en, Lang::ja}) {
        Loc::setLang(lang);
        const QString label = SizeLimit::label(*bytes);
        const auto back = SizeLimit::parse(label);
        Fuzz::require(back && std::abs(*back - *bytes) <= 50'000 && *back >= SizeLimit::smallestTyped &&
                          *back <= SizeLimit::largestTyped,
                      "a limit's label reads back within the typed range", typed + " → " + label);
    }
    return 0;
}
