/*
 * Writes a byte count in the first unit whose rounded figure stays below 1,000, so the rounding
 * and not the raw size picks the unit. 1,250,000 bytes is 1,250 as KB, which is too large, then
 * 1.25 as MB, shown as "1.3 MB".
 */
#include "FileSizeText.h"

#include <cmath>

namespace FileSizeText {

QString of(qint64 bytes) {
    // A negative size reads as "0 bytes".
    if (bytes < 0) bytes = 0;
    if (bytes == 1) return QStringLiteral("1 byte");
    if (bytes < 1000) return QStringLiteral("%1 bytes").arg(bytes);
    struct Unit {
        const char* name;
        double size;
        int decimals;
    };
    static const Unit units[] = {
        {"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}, {"PB", 1e15, 2}};
    const double value = static_cast<double>(bytes);
    for (std::size_t i = 0; i < std::size(units); ++i) {
        const Unit& unit = units[i];
        const double shown = value / unit.size;
        const double rounded = std::round(shown * std::pow(10, unit.decimals)) / std::pow(10, unit.decimals);
        // 999,999 bytes rounds to 1,000 KB: that is 1 MB.
        if (rounded < 1000 || i + 1 == std::size(units))
            return QString::number(rounded, 'f', unit.decimals) + QLatin1Char(' ') + QLatin1String(unit.name);
    }
    // Not reached: the last unit takes whatever figure is left.
    return {};
}

} // namespace FileSizeText
