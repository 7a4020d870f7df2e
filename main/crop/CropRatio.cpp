/*
 * Gives each aspect choice its stored word, its button label and its numeric ratio. The stored
 * words are a settings format: changing one makes values already stored under it read as none.
 */
#include "CropRatio.h"

#include "engine/LS.h"

namespace CropRatios {

const std::vector<CropRatio>& allCases() {
    // fromString() searches this list, so a new choice must be added here as well as to the
    // switches, or its stored word is never recognised.
    static const std::vector<CropRatio> cases{CropRatio::free,       CropRatio::square,
                                              CropRatio::portrait45, CropRatio::portrait34,
                                              CropRatio::wide169,    CropRatio::custom};
    return cases;
}

QString toString(CropRatio ratio) {
    switch (ratio) {
    case CropRatio::free:
        return QStringLiteral("free");
    case CropRatio::square:
        return QStringLiteral("square");
    case CropRatio::portrait45:
        return QStringLiteral("portrait45");
    case CropRatio::portrait34:
        return QStringLiteral("portrait34");
    case CropRatio::wide169:
        return QStringLiteral("wide169");
    case CropRatio::custom:
        return QStringLiteral("custom");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<CropRatio> fromString(const QString& word) {
    // Words are compared with what toString() writes, so the two directions agree. The match is
    // case-sensitive: "Square" gives none.
    for (CropRatio ratio : allCases())
        if (toString(ratio) == word) return ratio;
    return std::nullopt;
}

QString label(CropRatio ratio) {
    switch (ratio) {
    case CropRatio::free:
        return L("자유");
    case CropRatio::square:
        return QStringLiteral("1:1");
    case CropRatio::portrait45:
        return QStringLiteral("4:5");
    case CropRatio::portrait34:
        return QStringLiteral("3:4");
    case CropRatio::wide169:
        return QStringLiteral("16:9");
    case CropRatio::custom:
        return L("크기 지정");
    }
    return {};
}

std::optional<double> value(CropRatio ratio) {
    // Width over height, so 4:5 is 4 / 5 = 0.8. Free and custom take the default;
    // CropSession::lockedRatio() derives a custom ratio from the typed numbers.
    switch (ratio) {
    case CropRatio::square:
        return 1.0;
    case CropRatio::portrait45:
        return 0.8;
    case CropRatio::portrait34:
        return 0.75;
    case CropRatio::wide169:
        return 16.0 / 9.0;
    default:
        return std::nullopt;
    }
}

} // namespace CropRatios
