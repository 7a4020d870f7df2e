#pragma once
// Moves a folder (or file) to a new place in one step as others see it. Within one file system it
// is a rename; across file systems it is copied under a hidden temporary name beside the
// destination and renamed into place, and only then is the original removed. A failure leaves the
// original where it was and nothing at the destination.

#include <QString>

#include <system_error>

namespace FolderMove {

// Answers no error on success, else the file system's error (file_exists when the destination is
// taken).
std::error_code move(const QString& from, const QString& to);

} // namespace FolderMove
