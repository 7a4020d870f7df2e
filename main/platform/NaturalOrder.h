#pragma once
// The order a file manager shows names in, the same in every locale: runs of digits compare by
// their value ("b9" before "b10"), letters without regard to case first.

#include <QString>

namespace NaturalOrder {
// Negative, zero or positive as a sorts before, with or after b.
int compare(const QString& a, const QString& b);
inline bool less(const QString& a, const QString& b) {
    return compare(a, b) < 0;
}
} // namespace NaturalOrder
