/*
 * Maps each path to a stamped type under one mutex, with a queue of the same paths choosing which
 * entry leaves once capacity is exceeded.
 */
#include "TypeCache.h"

// An empty outer optional is a miss; an empty inner one is a remembered answer of no type.
std::optional<std::optional<FileType>> TypeCache::find(const QString& path, const Stamp& stamp) const {
    std::lock_guard guard(lock);
    const auto found = entries.constFind(path);
    if (found == entries.constEnd() || !(found->stamp == stamp)) return std::nullopt;
    return found->type;
}

void TypeCache::insert(const QString& path, const Stamp& stamp, std::optional<FileType> type) {
    std::lock_guard guard(lock);
    // A known path is overwritten without being queued again, so order holds each path once and
    // stays in step with entries.
    const auto found = entries.find(path);
    if (found != entries.end()) {
        *found = {stamp, type};
        return;
    }
    entries.insert(path, {stamp, type});
    order.push_back(path);
    while (order.size() > capacity) {
        entries.remove(order.front());
        order.pop_front();
    }
}

std::size_t TypeCache::size() const {
    std::lock_guard guard(lock);
    return std::size_t(entries.size());
}
