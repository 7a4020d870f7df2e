#include "MergeOrder.h"

#include "platform/NaturalOrder.h"
#include "platform/OutputFile.h"
#include "platform/UserSettings.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qsizetype nameBytes = 200;

// Spaces and tabs only: unlike QString::trimmed, line breaks inside the text stay where they are
// until they are replaced.
bool isBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Characters that have no place in a file name: C0 and C1 controls, DEL, and the line and
// paragraph separators. NUL would cut the path short where the system reads it.
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

} // namespace

namespace MergeOrder {

bool stored() {
    return UserSettings::mergeAsksOrder.value();
}

void setStored(bool asks) {
    UserSettings::mergeAsksOrder.set(asks);
}

bool asksFirst() {
    // A test run never asks, whereas an unset switch does.
    return stored() && !UserSettings::areIgnored();
}

std::vector<SourceImage> byName(const std::vector<SourceImage>& sources) {
    std::vector<SourceImage> sorted = sources;
    std::stable_sort(sorted.begin(), sorted.end(), [](const SourceImage& a, const SourceImage& b) {
        return NaturalOrder::less(QFileInfo(a.path).fileName(), QFileInfo(b.path).fileName());
    });
    return sorted;
}

std::optional<QString> cleanName(const QString& typed) {
    QString name = typed.trimmed();
    if (name.toLower().endsWith(QStringLiteral(".pdf"))) name = trimBlanks(name.chopped(4));
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    for (QChar& c : name)
        if (isControl(c)) c = QLatin1Char('-');
    name = trimBlanks(OutputFile::cutToBytes(name, nameBytes));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
    return name;
}

std::vector<int> reordered(int count, const std::vector<int>& moving, int to) {
    std::vector<int> valid;
    for (int position : moving)
        if (position >= 0 && position < count) valid.push_back(position);
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());

    std::vector<int> rest;
    rest.reserve(std::max(count, 0));
    for (int position = 0; position < count; ++position)
        if (!std::binary_search(valid.begin(), valid.end(), position)) rest.push_back(position);
    if (valid.empty()) return rest;

    const auto below = std::lower_bound(valid.begin(), valid.end(), to) - valid.begin();
    const qint64 at = std::clamp<qint64>(qint64(to) - below, 0, qint64(rest.size()));
    rest.insert(rest.begin() + at, valid.begin(), valid.end());
    return rest;
}

} // namespace MergeOrder
