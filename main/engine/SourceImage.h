#pragma once
// One input file, and the dropped folder it was found in (none for a file dropped by itself).

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

struct SourceImage {
    QString path;
    std::optional<QString> folder;

    friend bool operator==(const SourceImage&, const SourceImage&) = default;
};

inline size_t qHash(const SourceImage& source, size_t seed = 0) {
    return qHashMulti(seed, source.path, source.folder.has_value(), source.folder.value_or(QString()));
}

template <> struct std::hash<SourceImage> {
    size_t operator()(const SourceImage& source) const noexcept { return qHash(source); }
};
