#pragma once
// The share of a job done, shown in the disc while a job of two or more items runs: the
// percentage over the count of items finished ("7 / 12"), both in fixed-width digits so the
// numbers do not jitter as they change. Number formats only; nothing goes through the catalogue.

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

class QPainter;

struct ProgressLabel {
    // Share of the job done.
    double fraction = 0;
    // Items finished, and items in the job.
    qint64 done = 0;
    qint64 total = 0;

    // The whole percent done, 0…100. Counted from the items when there are any (⌊100·done/total⌋,
    // exact: 29 of 100 is 29, where 0.29 × 100 in floating point would fall just short of it), else
    // from the fraction; a fraction that is not a finite number, or is negative, counts as 0.
    qint64 percent() const;
    QString percentText() const;
    QString countText() const;

    QSizeF size() const;
    void paint(QPainter& painter, QPointF centre) const;
};
