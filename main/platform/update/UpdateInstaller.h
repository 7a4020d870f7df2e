#pragma once
// Puts a staged copy in the place of the installed one: one atomic exchange of the two folders
// (both in the same parent), after which the old copy, now at the staged path, is removed. Where
// the file system cannot exchange, the installed copy is moved aside, the staged one moved in,
// and on failure the installed copy is moved back. Either way the installed copy is whole at
// every moment: the old one or the new one.

#include "UpdateError.h"

#include <QString>

#include <optional>

namespace UpdateInstaller {

// Installs staged over bundlePath; on success the staging folder holding staged is gone too.
std::optional<UpdateError> install(const QString& staged, const QString& bundlePath);

// Whether the installed copy could be replaced: its parent folder can be written.
bool canReplace(const QString& bundlePath);

} // namespace UpdateInstaller
