// Copies that fail only when the data is flushed to the disk (an I/O error, a quota, a network
// file system) must fail once, leave nothing behind and say why. The program's own fsync and
// pthread_create stand in front of the C library's, so a test can make them fail; they pass
// through otherwise.

#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <pthread.h>

namespace {

std::atomic<int> fsyncFailure{0};
std::atomic<int> fsyncCalls{0};
// What was flushed, in the order the flushes began.
std::mutex flushedLock;
QStringList flushed;
// How many more threads may start before the next is refused as over a process limit; -1 for
// no limit.
std::atomic<int> threadsLeft{-1};

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    for (int left = threadsLeft.load(); left >= 0; left = threadsLeft.load())
        if (left == 0)
            return EAGAIN;
        else if (threadsLeft.compare_exchange_weak(left, left - 1))
            break;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attributes, start, argument);
}

extern "C" int fsync(int fd) {
    // A bounded run of failures, so a copy that keeps trying ends the test instead of hanging it.
    const int call = ++fsyncCalls;
    {
        const std::lock_guard<std::mutex> hold(flushedLock);
        flushed.append(QFileInfo(QString("/proc/self/fd/%1").arg(fd)).symLinkTarget());
    }
    if (const int failure = fsyncFailure.load(); failure && call <= 20) {
        errno = failure;
        return -1;
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

TEST(OutputFileFaults, aCopyThatCannotBeFlushedFailsOnceAndLeavesNothing) {
    QTemporaryDir folder;
    const QString source = folder.filePath("source.bin");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();
    // The first name is taken, so the copy has already met EEXIST when the flush fails.
    const QString taken = folder.filePath("a.png");
    ASSERT_TRUE(QFile(taken).open(QIODevice::WriteOnly));
    const OutputFile::Name name{folder.path(), QStringLiteral("a"), {}, QStringLiteral("png")};

    fsyncFailure = EIO;
    fsyncCalls = 0;
    errno = 0;
    const auto copied = OutputFile::copyAs(source, name);
    const int error = errno;
    fsyncFailure = 0;

    EXPECT_FALSE(copied.has_value());
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(fsyncCalls.load(), 1);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.png", "source.bin"}));

    // Flushed, the same copy takes the next number.
    const auto again = OutputFile::copyAs(source, name);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, folder.filePath("a 2.png"));
}

TEST(OutputFileFaults, aBatchThatCannotBeFlushedSaysSo) {
    QTemporaryDir folder;
    std::vector<QString> files;
    for (const char* name : {"01.pdf", "02.pdf"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7\n");
        files.push_back(file.fileName());
    }
    fsyncCalls = 0;
    flushed.clear();
    EXPECT_TRUE(OutputFile::makeDurable(files, folder.path()));
    // Each file, then the folder that names them.
    EXPECT_EQ(fsyncCalls.load(), 3);
    ASSERT_EQ(flushed.size(), 3);
    QStringList flushedFiles{flushed[0], flushed[1]};
    flushedFiles.sort();
    EXPECT_EQ(flushedFiles, QStringList({QFileInfo(files[0]).canonicalFilePath(),
                                         QFileInfo(files[1]).canonicalFilePath()}));
    EXPECT_EQ(flushed[2], QFileInfo(folder.path()).canonicalFilePath());

    fsyncFailure = EIO;
    errno = 0;
    const bool flushed = OutputFile::makeDurable(files, folder.path());
    const int error = errno;
    fsyncFailure = 0;
    EXPECT_FALSE(flushed);
    EXPECT_EQ(error, EIO);
}

// Where the system refuses more threads part way through, the threads that started and the
// calling one still flush every file, and the folder after them.
TEST(OutputFileFaults, aBatchFlushesWhateverThreadsItGets) {
    QTemporaryDir folder;
    std::vector<QString> files;
    for (int n = 1; n <= 12; ++n) {
        QFile file(folder.filePath(QString("%1.pdf").arg(n, 2, 10, QChar('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7\n");
        files.push_back(file.fileName());
    }
    for (const int allowed : {0, 2}) {
        fsyncCalls = 0;
        flushed.clear();
        threadsLeft = allowed;
        const bool done = OutputFile::makeDurable(files, folder.path());
        threadsLeft = -1;
        EXPECT_TRUE(done) << allowed;
        EXPECT_EQ(fsyncCalls.load(), 13) << allowed;
        ASSERT_FALSE(flushed.isEmpty());
        EXPECT_EQ(flushed.last(), QFileInfo(folder.path()).canonicalFilePath()) << allowed;
    }
}
