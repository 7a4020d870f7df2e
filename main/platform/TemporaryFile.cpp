#include "TemporaryFile.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

// How much a file grows between two starts of its write-out.
constexpr qint64 writeOutStep = qint64(1) << 20;

// The temporary files of this process that are neither published nor removed yet.
struct Live {
    std::mutex lock;
    std::set<QString> paths;
    bool closed = false;
};

Live& live() {
    static Live* files = new Live;
    return *files;
}

void forget(const QString& path) {
    std::lock_guard guard(live().lock);
    live().paths.erase(path);
}

} // namespace

std::optional<TemporaryFile> TemporaryFile::create(const QString& folder, const QString& extension) {
    const QString path = folder + QStringLiteral("/.kelvara-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         (extension.isEmpty() ? QString() : QStringLiteral(".") + extension);
    std::lock_guard guard(live().lock);
    if (live().closed) {
        errno = ECANCELED;
        return std::nullopt;
    }
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    live().paths.insert(path);
    return TemporaryFile(path, fd);
}

void TemporaryFile::removeAll() {
    const int saved = errno;
    std::lock_guard guard(live().lock);
    live().closed = true;
    for (const QString& path : live().paths)
        ::unlink(QFile::encodeName(path).constData());
    live().paths.clear();
    errno = saved;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : file(std::exchange(other.file, {}))
    , fd(std::exchange(other.fd, -1))
    , failed(other.failed)
    , sinceWriteOut(other.sinceWriteOut) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        discard();
        file = std::exchange(other.file, {});
        fd = std::exchange(other.fd, -1);
        failed = other.failed;
        sinceWriteOut = other.sinceWriteOut;
    }
    return *this;
}

TemporaryFile::~TemporaryFile() {
    discard();
}

void TemporaryFile::discard() {
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!file.isEmpty()) {
        ::unlink(QFile::encodeName(file).constData());
        forget(file);
    }
    file.clear();
    errno = saved;
}

bool TemporaryFile::write(const QByteArray& bytes) {
    return write(bytes.constData(), bytes.size());
}

bool TemporaryFile::write(const char* data, qint64 length) {
    if (fd < 0 || failed) return false;
    for (qint64 done = 0; done < length;) {
        const ssize_t put = ::write(fd, data + done, size_t(length - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;
            failed = true;
            return false;
        }
        done += put;
    }
    // Starting the write-out as the file grows leaves the flush at the end only the last part
    // to wait for. A failure of the disk still shows at that flush.
    sinceWriteOut += length;
    if (sinceWriteOut >= writeOutStep) {
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        sinceWriteOut = 0;
    }
    return true;
}

bool TemporaryFile::finish(Sync sync) {
    if (fd < 0) return !failed && !file.isEmpty();
    // A flush left for later finds the write-out under way: the file system places the data now,
    // and the flush of many small files together commits its journal once, not once a file.
    if (sync == Sync::later && !failed) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    bool ok = !failed && (sync == Sync::later || ::fsync(fd) == 0);
    if (::close(fd) != 0) ok = false;
    fd = -1;
    failed = !ok;
    return ok;
}

bool TemporaryFile::placeAt(const QString& path, bool replacing) {
    if (!finish() || !OutputFile::placeAt(file, path, replacing)) {
        discard();
        return false;
    }
    forget(file);
    file.clear();
    return true;
}

std::optional<QString> TemporaryFile::publish(const OutputFile::Name& name, Sync sync) {
    if (!finish(sync)) {
        discard();
        return std::nullopt;
    }
    const auto published = OutputFile::publish(file, name);
    if (!published) {
        discard();
        return std::nullopt;
    }
    forget(file);
    file.clear();
    return published;
}
