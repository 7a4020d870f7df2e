/*
 * Converts byte limits between typed text, stored settings and display strings. Typed text goes
 * through parse, which checks only the syntax and that the number fits; the accepted range is
 * applied separately by bounded. Stored values pass through bounded in bytes, on which badge and
 * spec build their text. label prints limits compactly, while measured keeps a fixed decimal for
 * megabyte sizes.
 */
#include "SizeLimit.h"

#include "Loc.h"
#include "platform/UserSettings.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// "%.1f" in the C locale, whatever the process locale says.
QString oneDecimal(double value) {
    char buffer[64];
    // to_chars writes no terminating null, so the length comes from the returned end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

namespace SizeLimit {

std::optional<qint64> bounded(std::optional<qint64> bytes) {
    if (!bytes || *bytes < smallestTyped || *bytes > largestTyped) return std::nullopt;
    return bytes;
}

std::vector<qint64> presets(ImageFormat format) {
    if (format == ImageFormat::pdf) return {10'000'000, 5'000'000, 2'000'000};
    return {2'000'000, 1'000'000, 500'000};
}

QString label(qint64 bytes) {
    const QString separator = Loc::lang() == Lang::ko ? QString() : QStringLiteral(" ");
    if (bytes >= 1'000'000 && bytes % 1'000'000 == 0)
        return QString::number(bytes / 1'000'000) + separator + QStringLiteral("MB");
    if (bytes >= 1'000'000) {
        QString number = oneDecimal(static_cast<double>(bytes) / 1'000'000.0);
        // Rounding can still end in ".0" here: 2,040,000 becomes "2.0" and is shown as 2.
        number.replace(QLatin1String(".0"), QString());
        return number + separator + QStringLiteral("MB");
    }
    // Whole kilobytes are cut, not rounded: 999,999 gives 999.
    return QString::number(bytes / 1'000) + separator + QStringLiteral("KB");
}

QString measured(qint64 bytes) {
    if (bytes >= 1'000'000)
        return oneDecimal(static_cast<double>(bytes) / 1'000'000.0) + QStringLiteral("MB");
    // Anything under 1,000 bytes, zero included, shows as 1KB rather than 0KB.
    return QString::number(bytes < 1'000 ? 1 : bytes / 1'000) + QStringLiteral("KB");
}

Setting<qint64> setting(ImageFormat format) {
    return UserSettings::sizeLimit(format.toString());
}

std::optional<qint64> bytes(ImageFormat format, const Defaults& store) {
    return bounded(setting(format).stored(store));
}

// Writes the value without a range check; one outside the range reads back as none through bytes.
void set(std::optional<qint64> bytes, ImageFormat format) {
    if (bytes)
        setting(format).set(*bytes);
    else
        setting(format).remove();
}

std::optional<QString> badge(ImageFormat format) {
    const auto stored = bytes(format);
    if (!stored) return std::nullopt;
    return label(*stored);
}

std::optional<QString> spec(ImageFormat format) {
    const auto stored = bytes(format);
    if (!stored) return std::nullopt;
    return L(LS::format("%@ 이하", label(*stored)));
}

std::optional<qint64> parse(const QString& typed) {
    QString text;
    for (const QChar c : typed.toLower())
        if (!c.isSpace()) text += c;

    // Must run before commas become decimal points: "10,000kb" is rejected here, while "1,5m" goes
    // on as "1.5m". The lookahead lets "1,2345" through, since four digits are no group.
    static const QRegularExpression groupingComma(QStringLiteral(",\\d{3}(?!\\d)"));
    if (text.contains(groupingComma)) return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));

    double multiplier = 1'000'000;
    struct Suffix {
        const char* text;
        double multiplier;
    };
    for (const Suffix suffix : {Suffix{"kb", 1e3}, Suffix{"mb", 1e6}, Suffix{"k", 1e3}, Suffix{"m", 1e6}}) {
        if (text.endsWith(QLatin1String(suffix.text))) {
            text.chop(qsizetype(std::strlen(suffix.text)));
            multiplier = suffix.multiplier;
            break;
        }
    }

    // Digits with an optional fraction and exponent, nothing else: no sign, no hex, no "inf".
    static const QRegularExpression number(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)(e[+-]?\\d+)?$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    const QByteArray ascii = text.toLatin1();
    double value = 0;
    // Reads the point as the decimal sign in every locale, which is why commas were replaced
    // above.
    const auto result = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (result.ec != std::errc() || result.ptr != ascii.constData() + ascii.size()) {
        // from_chars reports a number too large for a double as out of range: that is no value.
        return std::nullopt;
    }
    if (!(value > 0)) return std::nullopt;
    const double product = std::round(value * multiplier);
    // The bound is 2 to the 63rd, the first double beyond qint64. Converting such a value would be
    // undefined behaviour, so the check has to come before the cast.
    if (!std::isfinite(product) || product >= 9223372036854775808.0) return std::nullopt;
    return static_cast<qint64>(product);
}

} // namespace SizeLimit
