/*
 * Counts grapheme clusters by stepping from boundary to boundary; empty text gives 0.
 */
#include "Characters.h"

#include <QTextBoundaryFinder>

int Characters::count(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}
