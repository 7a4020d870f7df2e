#include "NaturalOrder.h"

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Compares the digit runs starting at i and j by value; moves i and j past them.
int compareNumbers(const QString& a, qsizetype& i, const QString& b, qsizetype& j) {
    while (i < a.size() && a[i] == QLatin1Char('0') && i + 1 < a.size() && isDigit(a[i + 1]))
        ++i;
    while (j < b.size() && b[j] == QLatin1Char('0') && j + 1 < b.size() && isDigit(b[j + 1]))
        ++j;
    qsizetype endA = i, endB = j;
    while (endA < a.size() && isDigit(a[endA]))
        ++endA;
    while (endB < b.size() && isDigit(b[endB]))
        ++endB;
    const qsizetype lengthA = endA - i, lengthB = endB - j;
    int order = lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
    for (qsizetype k = 0; order == 0 && k < lengthA; ++k)
        order = a[i + k] < b[j + k] ? -1 : a[i + k] > b[j + k] ? 1 : 0;
    i = endA;
    j = endB;
    return order;
}

} // namespace

namespace NaturalOrder {

int compare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int order = compareNumbers(a, i, b, j)) return order;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Equal but for case or leading zeros: a fixed order all the same.
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace NaturalOrder
