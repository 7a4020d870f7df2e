#include "LoginItem.h"

bool LoginItem::isEnabled() const {
    return false;
}

void LoginItem::toggle() {}
