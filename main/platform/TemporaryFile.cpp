#include "TemporaryFile.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::optional<TemporaryFile> TemporaryFile::create(const QString& folder, const QString& extension) {
    const QString path = folder + QStringLiteral("/.kelvara-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         (extension.isEmpty() ? QString() : QStringLiteral(".") + extension);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    return TemporaryFile(path, fd);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : file(std::exchange(other.file, {}))
    , fd(std::exchange(other.fd, -1))
    , failed(other.failed) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        discard();
        file = std::exchange(other.file, {});
        fd = std::exchange(other.fd, -1);
        failed = other.failed;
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
    if (!file.isEmpty()) ::unlink(QFile::encodeName(file).constData());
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
    return true;
}

bool TemporaryFile::finish(Sync sync) {
    if (fd < 0) return !failed && !file.isEmpty();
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
    file.clear();
    return published;
}
