#include "FolderMove.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Paths as the file system spells them, so names that are not UTF-8 survive.
fs::path native(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

} // namespace

namespace FolderMove {

std::error_code move(const QString& from, const QString& to) {
    std::error_code error;
    const fs::path source = native(from);
    const fs::path destination = native(to);
    if (fs::exists(fs::symlink_status(destination, error)))
        return std::make_error_code(std::errc::file_exists);
    fs::rename(source, destination, error);
    if (!error) return {};
    if (error != std::errc::cross_device_link) return error;

    const fs::path temporary =
        destination.parent_path() / ("." + destination.filename().string() + "." +
                                     QUuid::createUuid().toString(QUuid::Id128).toStdString());
    error.clear();
    fs::copy(source, temporary, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (!error) fs::permissions(temporary, fs::status(source).permissions(), error);
    if (!error) fs::rename(temporary, destination, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        return error;
    }
    // The copy is in place; a source that cannot be removed stays as a second copy, never lost.
    fs::remove_all(source, error);
    return {};
}

} // namespace FolderMove
