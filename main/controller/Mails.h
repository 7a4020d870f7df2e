#pragma once
// The two prefilled mails to the feedback address: general feedback, and the fix request that
// refusals and failure alerts offer. Not part of this build yet: there is no fix-request link,
// and opening the feedback mail does nothing.

#include "engine/ImprovementRequest.h"

#include <QUrl>

#include <optional>

class Mails {
public:
    // The mail link of a fix request; none where the program has none.
    std::optional<QUrl> request(const ImprovementRequest& request) const;
    // Copies the feedback address, opens the feedback mail and says the address was copied.
    void openFeedback();
};
