#pragma once
// A file size as file managers write it: decimal units (1 KB = 1,000 bytes), whole kilobytes,
// one decimal for megabytes and two from gigabytes on ("12 bytes", "346 KB", "1.2 MB", "1.23 GB").

#include <QString>
#include <QtGlobal>

namespace FileSizeText {

QString of(qint64 bytes);

} // namespace FileSizeText
