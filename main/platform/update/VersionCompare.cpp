/*
 * Orders dotted build numbers part by part as numbers, not as text, so "1.10" is above "1.9".
 */
#include "VersionCompare.h"

#include <QRegularExpression>

namespace VersionCompare {

std::optional<std::vector<unsigned long long>> parse(const QString& build) {
    // Eighteen digits stay below 2^64, so the conversion of a part cannot overflow.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,18}(\\.[0-9]{1,18})*$"));
    if (!form.match(build).hasMatch()) return std::nullopt;
    std::vector<unsigned long long> parts;
    for (const QString& part : build.split(QLatin1Char('.')))
        parts.push_back(part.toULongLong());
    return parts;
}

std::optional<int> compare(const QString& a, const QString& b) {
    const auto left = parse(a);
    const auto right = parse(b);
    if (!left || !right) return std::nullopt;
    const std::size_t count = std::max(left->size(), right->size());
    for (std::size_t i = 0; i < count; ++i) {
        // The shorter number is padded with zeros: "2" against "2.0.1" differs at the third part,
        // 0 < 1, giving -1.
        const unsigned long long x = i < left->size() ? (*left)[i] : 0;
        const unsigned long long y = i < right->size() ? (*right)[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace VersionCompare
