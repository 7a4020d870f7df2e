#pragma once
// How the program names its version and the system it runs on, wherever it does so: the menus,
// the About box and the mails.

#include <QString>

namespace VersionText {

// The short version, or "–" when the information file has none.
QString version();
// The build number, or "–" when the information file has none.
QString build();
// The operating system and its kernel: "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64".
QString system();
// The processor architecture the program runs on: "x86_64", "arm64", …
QString architecture();

} // namespace VersionText
