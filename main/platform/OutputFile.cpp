#include "OutputFile.h"

#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype nameMax = 255;
// How many files makeDurable flushes at the same time.
constexpr size_t durableFlushes = 8;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Copies a file's bytes into a new file that must not exist yet.
bool copyExclusive(const QString& from, const QString& to) {
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out =
        ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    char buffer[1 << 16];
    // The first failure's errno, taken where it happens: a later call, or an earlier EEXIST of a
    // taken name, must not stand in for it.
    int failure = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            break;
        }
        for (ssize_t done = 0; !failure && done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0)
                failure = put < 0 ? errno : EIO;
            else
                done += put;
        }
        if (failure) break;
    }
    ::close(in);
    if (::fsync(out) != 0 && !failure) failure = errno ? errno : EIO;
    if (::close(out) != 0 && !failure) failure = errno ? errno : EIO;
    const bool ok = failure == 0;
    if (!ok) {
        ::unlink(native(to).constData());
        errno = failure;
    }
    return ok;
}

} // namespace

namespace OutputFile {

QString cutToBytes(const QString& text, qsizetype bytes) {
    // Measured as the file system gets the name: QFile writes a lone surrogate as three bytes where
    // toUtf8 writes one.
    if (native(text).size() <= bytes) return text;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
        if (native(text.left(at)).size() > bytes) break;
        kept = at;
    }
    if (kept > 0) return text.left(kept);
    // One character with more marks than fit: keep it with what marks fit rather than leave no
    // visible name at all.
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype next = at + (text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1);
        if (native(text.left(next)).size() > bytes) break;
        kept = at = next;
    }
    return text.left(kept);
}

QString candidate(const Name& name, int n) {
    const QString number = n >= 2 ? QStringLiteral(" ") + QString::number(n) : QString();
    const QString extension = name.extension.isEmpty() ? QString() : QStringLiteral(".") + name.extension;
    const QString tail = name.suffix + number + extension;
    const QString base = cutToBytes(name.base, std::max<qsizetype>(0, nameMax - native(tail).size()));
    return name.folder + QStringLiteral("/") + base + tail;
}

bool isTaken(const QString& path) {
    // Any other error (an unsearchable folder, say) is left for the write itself to report.
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0;
}

QString firstFree(const Name& name) {
    for (int n = 1;; ++n) {
        const QString path = candidate(name, n);
        if (!isTaken(path)) return path;
    }
}

std::optional<QString> publish(const QString& finishedPath, const Name& name) {
    for (int n = 1;; ++n) {
        const QString path = candidate(name, n);
        if (placeAt(finishedPath, path, false)) return path;
        // Taken, also by a writer that came first: the next number.
        if (errno != EEXIST) return std::nullopt;
    }
}

bool placeAt(const QString& finishedPath, const QString& path, bool replacing) {
    const QByteArray from = native(finishedPath), to = native(path);
    if (replacing) return ::rename(from.constData(), to.constData()) == 0;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    if (!copyExclusive(finishedPath, path)) return false;
    ::unlink(from.constData());
    return true;
}

bool makeDurable(const std::vector<QString>& files, const QString& folder) {
    std::atomic<int> failure{0};
    const auto flush = [&failure](const QString& path, int flags) {
        const int fd = ::open(native(path).constData(), flags | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            int none = 0;
            failure.compare_exchange_strong(none, errno ? errno : EIO);
        }
        if (fd >= 0) ::close(fd);
    };
    // Each flush waits for the disk to empty its cache; flushes made at the same time share that
    // wait, where one after another each pays it.
    std::atomic<size_t> next{0};
    const auto flushSome = [&] {
        for (size_t i = next++; i < files.size(); i = next++)
            flush(files[i], 0);
    };
    std::vector<std::thread> helpers;
    const size_t together = std::min<size_t>(files.size(), durableFlushes);
    try {
        for (size_t i = 1; i < together; ++i)
            helpers.emplace_back(flushSome);
    } catch (const std::system_error&) {
        // No thread to be had (a process or memory limit): the helpers started, and this thread,
        // flush the rest.
    }
    flushSome();
    for (std::thread& helper : helpers)
        helper.join();
    // The folder once every file in it is on the disk.
    flush(folder, O_DIRECTORY);
    errno = failure;
    return failure == 0;
}

bool copyTo(const QString& from, const QString& path) {
    return copyExclusive(from, path);
}

std::optional<QString> copyAs(const QString& from, const Name& name) {
    for (int n = 1;; ++n) {
        const QString path = candidate(name, n);
        if (copyExclusive(from, path)) return path;
        if (errno != EEXIST) return std::nullopt;
    }
}

MadeFolder makeFolder(const Name& name) {
    for (int n = 1;; ++n) {
        const QString path = candidate(name, n);
        if (isTaken(path)) continue;
        if (::mkdir(native(path).constData(), 0777) == 0) return {path, path};
        // Another writer made it first: take the next number.
        if (errno == EEXIST) continue;
        return {std::nullopt, path};
    }
}

} // namespace OutputFile
