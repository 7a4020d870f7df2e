#pragma once
// The detected types of files, remembered with the stamp of the content they were read from. It
// holds a fixed number of files and forgets the earliest first, so a folder dragged twice is read
// once, and a folder larger than the cache costs no more than reading it.

#include "platform/FileType.h"

#include <QHash>
#include <QString>

#include <deque>
#include <mutex>
#include <optional>

class TypeCache {
public:
    // What tells that a remembered answer still belongs to the same file content.
    struct Stamp {
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        qint64 size = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    explicit TypeCache(std::size_t capacity)
        : capacity(capacity) {}

    // The remembered type when the file is still the one it was read from; none when unknown.
    std::optional<std::optional<FileType>> find(const QString& path, const Stamp& stamp) const;
    void insert(const QString& path, const Stamp& stamp, std::optional<FileType> type);
    std::size_t size() const;

private:
    struct Entry {
        Stamp stamp;
        std::optional<FileType> type;
    };

    const std::size_t capacity;
    mutable std::mutex lock;
    QHash<QString, Entry> entries;
    // The paths in the order they were first remembered.
    std::deque<QString> order;
};
