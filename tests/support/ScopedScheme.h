#pragma once
// The appearance forced to a colour scheme for the lifetime of this object.

#include "platform/desktop/Appearance.h"

#include <optional>

class ScopedScheme {
public:
    explicit ScopedScheme(ColorScheme scheme) { Appearance::instance().force(scheme); }
    ~ScopedScheme() { Appearance::instance().force(std::nullopt); }
};
