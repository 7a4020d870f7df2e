/*
 * Keeps the replaceable sound player and maps each sound to its theme name.
 */
#include "Sounds.h"

#include "CanberraSounds.h"

namespace {
Sounds* installed = nullptr;
}

Sounds& Sounds::current() {
    if (installed) return *installed;
    // Built only when a call finds nothing installed; it then lasts until the program ends.
    static CanberraSounds desktop;
    return desktop;
}

void Sounds::install(Sounds* sounds) {
    installed = sounds;
}

QString Sounds::eventName(SystemSound sound) {
    switch (sound) {
    case SystemSound::pop:
        return QStringLiteral("complete");
    case SystemSound::basso:
        return QStringLiteral("dialog-error");
    case SystemSound::glass:
        return QStringLiteral("message");
    }
    return {};
}
