#include "TestSupport.h"

ScopedDefaults::ScopedDefaults()
    : store(std::make_unique<Defaults>(folder.path() + QStringLiteral("/defaults.json"))) {
    Defaults::setStandard(store.get());
}

ScopedDefaults::~ScopedDefaults() {
    Defaults::setStandard(nullptr);
}
