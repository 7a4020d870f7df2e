#pragma once
// Unpacks a verified update archive beside the installed copy, into a hidden staging folder of the
// same parent, so that installing is one rename on the same file system. The archive must hold
// exactly one top-level folder, the bundle, whatever the installed copy's folder is called, with
// nothing that points or leads out of it: no absolute paths, no "..", no link leading out, also
// not through other links of the archive, nothing but files, folders and links. The unpacked copy must say,
// in its information file, that it is this product at the build and version the feed announced. On any
// failure nothing staged is left behind.

#include "UpdateError.h"

#include <QString>

#include <variant>

namespace UpdateStager {

// What the unpacked copy must say of itself.
struct Expected {
    QString identifier;
    QString build;
    QString displayVersion;
};

// The staging folder for a build beside bundlePath: "<parent>/.<name>-update-<build>".
QString stagingFolder(const QString& bundlePath, const QString& build);

// The staged copy's path inside its staging folder, or what went wrong. Reads and writes files:
// run it off the main thread.
std::variant<QString, UpdateError> stage(const QString& archivePath, const QString& bundlePath,
                                         const Expected& expected);

// Removes staging folders left beside bundlePath by earlier runs.
void removeStale(const QString& bundlePath);

} // namespace UpdateStager
