#include "UpdateStager.h"

#include "platform/AppInfo.h"

#include <QDir>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <optional>

namespace UpdateStager {

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString prefixOf(const QString& bundlePath) {
    return QLatin1Char('.') + QFileInfo(bundlePath).fileName() + QStringLiteral("-update-");
}

UpdateError extraction(const QString& message) {
    return UpdateError::ofUpdater(UpdateError::extractionFailed, message);
}

QString entryPath(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry)) return QString::fromLocal8Bit(raw);
    return {};
}

// The path's parts when it is relative, has no "." or ".." parts and starts with the bundle's
// name; none otherwise. A trailing "/" (folders) is allowed.
std::optional<QStringList> insideParts(QString path, const QString& name) {
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) return std::nullopt;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return std::nullopt;
    if (parts.first() != name) return std::nullopt;
    return parts;
}

// Whether a symbolic link at parts with the given target stays inside the top-level folder.
bool linkStaysInside(const QStringList& parts, const QString& target) {
    if (target.isEmpty() || target.startsWith(QLatin1Char('/'))) return false;
    QStringList at = parts.mid(0, parts.size() - 1);
    for (const QString& part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (at.size() <= 1) return false;
            at.removeLast();
        } else {
            at.append(part);
        }
    }
    return true;
}

std::optional<UpdateError> copyData(archive* in, archive* out) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return std::nullopt;
        if (r != ARCHIVE_OK) return extraction(QString::fromUtf8(archive_error_string(in)));
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK)
            return extraction(QString::fromUtf8(archive_error_string(out)));
    }
}

// Checks and places one entry under folder.
std::optional<UpdateError> unpackEntry(archive* in, archive* out, archive_entry* entry, const QString& folder,
                                       const QString& name) {
    const QString path = entryPath(entry);
    const std::optional<QStringList> parts = insideParts(path, name);
    if (!parts) return extraction(QStringLiteral("an entry outside the bundle folder: ") + path);
    if (const char* link = archive_entry_hardlink(entry)) {
        const QString target = QString::fromUtf8(link);
        if (!insideParts(target, name)) return extraction(QStringLiteral("a link leading out: ") + path);
        archive_entry_copy_hardlink(entry, QFile::encodeName(folder + QLatin1Char('/') + target).constData());
    } else {
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            if (!target || !linkStaysInside(*parts, QString::fromUtf8(target)))
                return extraction(QStringLiteral("a link leading out: ") + path);
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return extraction(QStringLiteral("neither file, folder nor link: ") + path);
        }
    }
    archive_entry_copy_pathname(entry, QFile::encodeName(folder + QLatin1Char('/') + path).constData());
    // Ordinary permission bits only: nothing staged runs with another user's rights.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
    if (archive_write_header(out, entry) != ARCHIVE_OK)
        return extraction(QString::fromUtf8(archive_error_string(out)));
    if (archive_entry_size(entry) > 0)
        if (std::optional<UpdateError> failed = copyData(in, out)) return failed;
    if (archive_write_finish_entry(out) != ARCHIVE_OK)
        return extraction(QString::fromUtf8(archive_error_string(out)));
    return std::nullopt;
}

std::optional<UpdateError> unpack(const QString& archivePath, const QString& folder, const QString& name) {
    Reader in(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(in.get());
    archive_read_support_filter_xz(in.get());
    archive_read_support_format_tar(in.get());
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 1 << 16) !=
        ARCHIVE_OK)
        return extraction(QString::fromUtf8(archive_error_string(in.get())));
    Writer out(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_PERM |
                                                  ARCHIVE_EXTRACT_TIME);
    archive_entry* entry = nullptr;
    int entries = 0;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) return extraction(QString::fromUtf8(archive_error_string(in.get())));
        if (std::optional<UpdateError> failed = unpackEntry(in.get(), out.get(), entry, folder, name))
            return failed;
        ++entries;
    }
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return extraction(QString::fromUtf8(archive_error_string(out.get())));
    if (entries == 0) return extraction(QStringLiteral("an empty archive"));
    return std::nullopt;
}

std::optional<UpdateError> check(const QString& staged, const Expected& expected) {
    const auto mismatch = [](const QString& what) {
        return UpdateError::ofUpdater(UpdateError::stagedMismatch, what);
    };
    if (!QFileInfo(staged).isDir() || QFileInfo(staged).isSymLink())
        return mismatch(QStringLiteral("the archive holds no bundle folder"));
    const AppInfo info = AppInfo::fromFile(AppInfo::filePathFor(staged + QStringLiteral("/bin")));
    if (info.bundleIdentifier() != expected.identifier)
        return mismatch(QStringLiteral("the staged copy is another program"));
    if (info.build() != expected.build) return mismatch(QStringLiteral("the staged copy is another build"));
    if (info.version() != expected.displayVersion)
        return mismatch(QStringLiteral("the staged copy is another version"));
    return std::nullopt;
}

} // namespace

QString stagingFolder(const QString& bundlePath, const QString& build) {
    return QFileInfo(bundlePath).absolutePath() + QLatin1Char('/') + prefixOf(bundlePath) + build;
}

std::variant<QString, UpdateError> stage(const QString& archivePath, const QString& bundlePath,
                                         const Expected& expected) {
    const QString name = QFileInfo(bundlePath).fileName();
    QString folder = stagingFolder(bundlePath, expected.build);
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        return UpdateError::ofUpdater(UpdateError::notWritable, QStringLiteral("cannot create ") + folder);
    // Unpacking refuses paths through symbolic links, so the folder's own path is given without any.
    folder = QFileInfo(folder).canonicalFilePath();
    std::optional<UpdateError> failed = unpack(archivePath, folder, name);
    const QString staged = folder + QLatin1Char('/') + name;
    if (!failed) failed = check(staged, expected);
    if (failed) {
        QDir(folder).removeRecursively();
        return *failed;
    }
    return staged;
}

void removeStale(const QString& bundlePath) {
    const QFileInfo bundle(bundlePath);
    QDir parent = bundle.absoluteDir();
    const QStringList stale =
        parent.entryList({prefixOf(bundlePath) + QLatin1Char('*')},
                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : stale)
        QDir(parent.filePath(name)).removeRecursively();
}

} // namespace UpdateStager
