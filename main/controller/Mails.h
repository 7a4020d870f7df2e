#pragma once
// The two prefilled mails to the feedback address: general feedback, and the fix request that
// refusals and failure alerts offer.
//
// A mail link holds exactly a subject and a body. Both carry text from outside (file formats,
// error lines with file names), so each is percent-encoded whole: no character of theirs can add
// a field of its own (an attachment, a copy). Control characters other than line breaks are
// removed, each listed element is cut at a reader's length, and the whole link is kept short
// enough for any mail program.

#include "engine/ImprovementRequest.h"

#include <QString>
#include <QUrl>

namespace Mails {

// The feedback mail: its subject in the interface language, its body the same Korean text in
// every language, ending with the version and the system.
QUrl feedback();
QString feedbackSubject();
QString feedbackBody();

// The fix-request mail of a request, all of it in the interface language.
QUrl request(const ImprovementRequest& request);
QString requestSubject(const ImprovementRequest& request);
QString requestBody(const ImprovementRequest& request);

// A mail link to the address with that subject and body; the bare "mailto:" link to the address
// where no link can be formed.
QUrl link(const QString& address, const QString& subject, const QString& body);

// Outside text as a mail carries it: control characters other than line breaks removed and cut at
// limit characters, marked by an ellipsis.
QString clean(const QString& text, int limit);

// Characters each listed element keeps, and bytes the whole link keeps.
inline constexpr int elementLimit = 200;
inline constexpr int linkLimit = 8000;

// Opens the feedback mail with the user's mail program. With a feedback address configured, the
// address is also put on the clipboard and the result is true; a build without one leaves the
// clipboard alone and opens the mail for the user to address (false).
bool openFeedback();

} // namespace Mails
