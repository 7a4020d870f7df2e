#pragma once
// What a fix request reports: what failed, where it stopped, the formats, sizes and count of the
// files involved, and the failure messages.

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct ImprovementRequest {
    QString subject;
    QString stage;
    QStringList formats;
    qint64 bytes = 0;
    qint64 count = 0;
    QStringList errors;

    friend bool operator==(const ImprovementRequest&, const ImprovementRequest&) = default;
};
