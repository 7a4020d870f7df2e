#include "OrbMenu.h"

QMenu* OrbMenu::make() {
    return nullptr;
}
