#include "Mails.h"

std::optional<QUrl> Mails::request(const ImprovementRequest&) const {
    return std::nullopt;
}

void Mails::openFeedback() {}
