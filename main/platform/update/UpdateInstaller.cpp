/*
 * Swaps a staged folder with the installed one, then deletes the old copy. install checks where
 * the staged folder lies, tries a single exchanging rename, and turns to replaceInTwoSteps only
 * when the error suggests that such a rename is not supported. Both ways normally end with the old
 * copy at the staged path, so one removal of the staging folder finishes either. An empty optional
 * means success.
 */
#include "UpdateInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace UpdateInstaller {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

UpdateError failure(UpdateError::Code code, const QString& what, int error) {
    return UpdateError::ofUpdater(code,
                                  what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// Moves the installed copy aside, the staged copy in, and the installed copy back on failure.
std::optional<UpdateError> replaceInTwoSteps(const QString& staged, const QString& bundlePath) {
    // Lies inside the staging folder, so the removal at the end of install takes it along even if
    // it could not be renamed to staged.
    const QString aside = staged + QStringLiteral(".old");
    if (::renameat2(AT_FDCWD, native(bundlePath).constData(), AT_FDCWD, native(aside).constData(),
                    RENAME_NOREPLACE) != 0)
        return failure(UpdateError::notWritable, QStringLiteral("cannot move the installed copy aside"),
                       errno);
    if (::renameat2(AT_FDCWD, native(staged).constData(), AT_FDCWD, native(bundlePath).constData(),
                    RENAME_NOREPLACE) != 0) {
        // Kept before the rename back, which may overwrite errno.
        const int error = errno;
        ::rename(native(aside).constData(), native(bundlePath).constData());
        return failure(UpdateError::notWritable, QStringLiteral("cannot move the update in"), error);
    }
    ::rename(native(aside).constData(), native(staged).constData());
    return std::nullopt;
}

} // namespace

// The bundle folder itself must be writable too, since moving a directory to another parent
// changes its ".." entry.
bool canReplace(const QString& bundlePath) {
    const QFileInfo bundle(bundlePath);
    if (!bundle.isDir()) return false;
    return ::access(native(bundle.absolutePath()).constData(), W_OK | X_OK) == 0 &&
           ::access(native(bundle.absoluteFilePath()).constData(), W_OK | X_OK) == 0;
}

std::optional<UpdateError> install(const QString& staged, const QString& bundlePath) {
    const QFileInfo stagedInfo(staged);
    if (!stagedInfo.isDir() || stagedInfo.isSymLink())
        return UpdateError::ofUpdater(UpdateError::stagedMismatch,
                                      QStringLiteral("nothing staged at ") + staged);
    // The staging folder must be a sibling of the bundle: /opt/.app-update-7/app goes up two
    // levels to /opt, the parent of /opt/app.
    if (QFileInfo(stagedInfo.absolutePath()).absolutePath() != QFileInfo(bundlePath).absolutePath())
        return UpdateError::ofUpdater(UpdateError::stagedMismatch,
                                      QStringLiteral("the staged copy is misplaced"));
    if (::renameat2(AT_FDCWD, native(staged).constData(), AT_FDCWD, native(bundlePath).constData(),
                    RENAME_EXCHANGE) != 0) {
        const int error = errno;
        // Either code can mean that exchanging is not supported here; other errors end the install
        // with nothing moved.
        if (error != EINVAL && error != ENOSYS)
            return failure(UpdateError::notWritable, QStringLiteral("cannot exchange the copies"), error);
        if (std::optional<UpdateError> failed = replaceInTwoSteps(staged, bundlePath)) return failed;
    }
    // The old copy now lies in the staging folder: remove both.
    QDir(stagedInfo.absolutePath()).removeRecursively();
    return std::nullopt;
}

} // namespace UpdateInstaller
