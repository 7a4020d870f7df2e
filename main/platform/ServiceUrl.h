#pragma once
// Which addresses the program may talk to for its own services (the update feed and its relay,
// downloads): https, or plain http on a loopback address only, where nothing leaves the machine.

#include <QUrl>

namespace ServiceUrl {

// Whether url is a valid https address, or a plain http one whose host is localhost, 127.0.0.0/8
// or ::1.
bool isAllowed(const QUrl& url);

} // namespace ServiceUrl
