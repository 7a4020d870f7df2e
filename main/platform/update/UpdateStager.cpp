#include "UpdateStager.h"

#include "platform/AppInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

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

// The disk refused what the writer had already accepted: full, over a quota or a size limit.
UpdateError writing(archive* out) {
    return UpdateError::ofUpdater(UpdateError::writeFailed, QString::fromUtf8(archive_error_string(out)));
}

QString entryPath(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry)) return QString::fromLocal8Bit(raw);
    return {};
}

// The path's parts when it is relative and has no "." or ".." parts; none otherwise. A trailing
// "/" (folders) is allowed.
std::optional<QStringList> partsOf(QString path) {
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) return std::nullopt;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return std::nullopt;
    return parts;
}

// The archive's one top-level folder is the bundle, whatever the installed copy's folder is
// called: the first entry names it, and every other entry must lie in it.
class TopFolder {
public:
    // The path's parts when it lies in the top-level folder; none otherwise.
    std::optional<QStringList> inside(const QString& path) {
        const std::optional<QStringList> parts = partsOf(path);
        if (!parts) return std::nullopt;
        if (name.isEmpty()) name = parts->first();
        if (parts->first() != name) return std::nullopt;
        return parts;
    }
    QString name;
};

// The symbolic links the archive makes, and where each leads once all of them stand: a link may
// pass through others (a link to ".", then "../.." after it), so each is followed through the
// links of the archive, as the system will follow it, and must never leave the top-level folder.
class ArchiveLinks {
public:
    void add(const QStringList& parts, const QString& target) { links.insert(parts.join(u'/'), target); }
    // Whether the path is a link or passes through one.
    bool throughLink(const QStringList& parts) const {
        for (qsizetype n = 1; n <= parts.size(); ++n)
            if (links.contains(parts.mid(0, n).join(u'/'))) return true;
        return false;
    }

    // Whether every link stays inside; links to links are followed, up to the system's own depth.
    bool allStayInside() const {
        for (auto link = links.cbegin(); link != links.cend(); ++link)
            if (!leadsInside(link.key().split(u'/'), link.value())) return false;
        return true;
    }

private:
    bool leadsInside(const QStringList& at, const QString& target) const {
        int followed = 0;
        // Where the link stands, and the parts of the path still to walk.
        QStringList where = at.mid(0, at.size() - 1);
        QStringList pending = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The top-level folder itself must be a folder.
        if (at.size() < 2 || target.isEmpty() || target.startsWith(QLatin1Char('/'))) return false;
        while (!pending.isEmpty()) {
            const QString part = pending.takeFirst();
            if (part == QLatin1String(".")) continue;
            if (part == QLatin1String("..")) {
                // Above the top-level folder is outside.
                if (where.size() <= 1) return false;
                where.removeLast();
                continue;
            }
            where.append(part);
            const auto link = links.constFind(where.join(u'/'));
            if (link == links.cend()) continue;
            if (++followed > maxFollowed) return false;
            if (link->isEmpty() || link->startsWith(QLatin1Char('/'))) return false;
            where.removeLast();
            pending = link->split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
        }
        return true;
    }

    static constexpr int maxFollowed = 40;
    QHash<QString, QString> links;
};

std::optional<UpdateError> copyData(archive* in, archive* out) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return std::nullopt;
        if (r != ARCHIVE_OK) return extraction(QString::fromUtf8(archive_error_string(in)));
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) return writing(out);
    }
}

// Checks and places one entry under folder.
std::optional<UpdateError> unpackEntry(archive* in, archive* out, archive_entry* entry, const QString& folder,
                                       TopFolder& top, ArchiveLinks& links) {
    const QString path = entryPath(entry);
    const std::optional<QStringList> parts = top.inside(path);
    if (!parts) return extraction(QStringLiteral("an entry outside the bundle folder: ") + path);
    if (const char* link = archive_entry_hardlink(entry)) {
        const QString target = QString::fromUtf8(link);
        const std::optional<QStringList> targetParts = top.inside(target);
        // A hard link to a symbolic link would make a link that leads elsewhere from its new place;
        // one through a link would reach past it.
        if (!targetParts || links.throughLink(*targetParts))
            return extraction(QStringLiteral("a link leading out: ") + path);
        archive_entry_copy_hardlink(entry, QFile::encodeName(folder + QLatin1Char('/') + target).constData());
    } else {
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            if (!target) return extraction(QStringLiteral("a link leading out: ") + path);
            // Checked once all links stand; nothing is written through a link meanwhile.
            links.add(*parts, QString::fromUtf8(target));
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return extraction(QStringLiteral("neither file, folder nor link: ") + path);
        }
    }
    archive_entry_copy_pathname(entry, QFile::encodeName(folder + QLatin1Char('/') + path).constData());
    // Ordinary permission bits only: nothing staged runs with another user's rights.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
    // The writer refuses entries here too (a path through a link, a ".." part).
    if (archive_write_header(out, entry) != ARCHIVE_OK)
        return extraction(QString::fromUtf8(archive_error_string(out)));
    if (archive_entry_size(entry) > 0)
        if (std::optional<UpdateError> failed = copyData(in, out)) return failed;
    if (archive_write_finish_entry(out) != ARCHIVE_OK) return writing(out);
    return std::nullopt;
}

// Unpacks under folder; answers the top-level folder's name, or what went wrong.
std::variant<QString, UpdateError> unpack(const QString& archivePath, const QString& folder) {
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
    TopFolder top;
    ArchiveLinks links;
    int entries = 0;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) return extraction(QString::fromUtf8(archive_error_string(in.get())));
        if (std::optional<UpdateError> failed = unpackEntry(in.get(), out.get(), entry, folder, top, links))
            return *failed;
        ++entries;
    }
    if (!links.allStayInside()) return extraction(QStringLiteral("a link leading out of the bundle folder"));
    if (archive_write_close(out.get()) != ARCHIVE_OK) return writing(out.get());
    if (entries == 0) return extraction(QStringLiteral("an empty archive"));
    return top.name;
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
    QString folder = stagingFolder(bundlePath, expected.build);
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        return UpdateError::ofUpdater(UpdateError::notWritable, QStringLiteral("cannot create ") + folder);
    // Unpacking refuses paths through symbolic links, so the folder's own path is given without any.
    folder = QFileInfo(folder).canonicalFilePath();
    std::variant<QString, UpdateError> unpacked = unpack(archivePath, folder);
    std::optional<UpdateError> failed;
    QString staged;
    if (const UpdateError* error = std::get_if<UpdateError>(&unpacked))
        failed = *error;
    else
        staged = folder + QLatin1Char('/') + std::get<QString>(unpacked);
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
