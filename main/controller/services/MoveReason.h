#pragma once
// Why moving the program into the Applications folder failed, as the failure alert shows it: in
// the interface language, whatever language the system's own error texts come in.

#include "engine/Lang.h"

#include <QString>

#include <system_error>

namespace MoveReason {

enum class Kind {
    // The Applications folder is a link that leads nowhere.
    brokenLink,
    // The Applications folder is a file.
    notAFolder,
    // The Applications folder cannot be made.
    cannotCreate,
    // The Applications folder lies inside the bundle being moved.
    insideBundle,
    // An older copy in the way cannot go to the Trash.
    cannotTrash,
};

// The reason of a kind, naming path.
QString text(Kind kind, const QString& path, Lang lang);
// The reason of a file-system error.
QString text(const std::error_code& error, Lang lang);

} // namespace MoveReason
