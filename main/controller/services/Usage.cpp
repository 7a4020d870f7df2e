#include "Usage.h"

#include "engine/ImageFormat.h"

void Usage::launched() {}

void Usage::terminating() {}

void Usage::add(const QString&, qint64) {}

void Usage::add(ImageFormat) {}

void Usage::add(const QStringList&) {}

std::optional<QString> Usage::feedURL(bool) {
    return std::nullopt;
}

void Usage::delivered() {}

void Usage::relayFailed() {}
