#pragma once
// Where a slot saves: the default save location, next to the original, or a folder of its own
// (kept as a folder bookmark).

#include <QByteArray>

struct SlotPlace {
    enum class Kind { shared, beside, folder };

    Kind kind = Kind::shared;
    // The folder's bookmark; empty unless kind is folder.
    QByteArray bookmark;

    static SlotPlace shared() { return {}; }
    static SlotPlace beside() { return {Kind::beside, {}}; }
    static SlotPlace folder(QByteArray bookmark) { return {Kind::folder, std::move(bookmark)}; }

    friend bool operator==(const SlotPlace&, const SlotPlace&) = default;
};
