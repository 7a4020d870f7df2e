/*
 * Takes temporary files through create, write and publish in a fresh folder, then checks the
 * names, the contents and what else the folder holds. Publishing must settle on a free name
 * without replacing anything, even when several threads want the same one, and a file that is
 * never published must vanish with its object. Names too long for the file system are shortened in
 * the base, so that the suffix, the number and the extension survive.
 */
#include "platform/OutputFile.h"
#include "platform/TemporaryFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <set>
#include <thread>

#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, the same as one without content.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder) {
    // Hidden is needed because temporary names begin with a dot, and System because Qt lists
    // broken links only with it; without them leftovers would go unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(OutputFile, publishNeverReplacesAndNeverFollowsLinks) {
    QTemporaryDir dir;
    // This target is never created, so photo.png is a dangling link. QFileInfo::exists follows
    // links and would call that name free, yet it is taken: the file must become "photo 2.png" and
    // nothing may appear at the target.
    const QString elsewhere = dir.path() + "/elsewhere.png";
    ::symlink(elsewhere.toUtf8(), (dir.path() + "/photo.png").toUtf8());
    auto file = TemporaryFile::create(dir.path(), "png");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(QByteArray("new bytes")));
    const auto published = file->publish({dir.path(), "photo", {}, "png"});
    ASSERT_TRUE(published);
    EXPECT_EQ(QFileInfo(*published).fileName(), "photo 2.png");
    EXPECT_EQ(read(*published), "new bytes");
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(QFileInfo(dir.path() + "/photo.png").isSymLink());
}

TEST(OutputFile, racingWritersBothSucceedUnderDifferentNames) {
    QTemporaryDir dir;
    constexpr int writers = 8;
    // Sized before the threads start, so each writes only its own element and no lock is needed.
    std::vector<std::optional<QString>> results(writers);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            auto file = TemporaryFile::create(dir.path(), "jpg");
            file->write(QByteArray::number(w));
            ++ready;
            // Holds every writer until all eight files are written, so that the publish calls
            // really compete for the same name.
            while (ready.load() < writers)
                std::this_thread::yield();
            results[w] = file->publish({dir.path(), "photo", {}, "jpg"});
        });
    }
    for (auto& t : threads)
        t.join();
    std::set<QString> names;
    for (int w = 0; w < writers; ++w) {
        ASSERT_TRUE(results[w]);
        names.insert(*results[w]);
        EXPECT_EQ(read(*results[w]), QByteArray::number(w));
    }
    EXPECT_EQ(names.size(), size_t(writers));
    // Exactly one entry per writer also shows that no temporary file was left over.
    EXPECT_EQ(entries(dir.path()).size(), writers);
}

TEST(OutputFile, unpublishedTemporaryFilesVanish) {
    QTemporaryDir dir;
    {
        auto file = TemporaryFile::create(dir.path(), "pdf");
        ASSERT_TRUE(file);
        EXPECT_TRUE(QFileInfo(file->path()).fileName().startsWith(".kelvara-"));
        file->write(QByteArray(1000, 'x'));
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty());
    // Publishing into a folder that went away fails and leaves nothing either.
    auto file = TemporaryFile::create(dir.path(), "pdf");
    file->write(QByteArray("x"));
    EXPECT_FALSE(file->publish({dir.path() + "/gone", "a", {}, "pdf"}));
    EXPECT_TRUE(entries(dir.path()).isEmpty());
    EXPECT_FALSE(TemporaryFile::create(dir.path() + "/gone", "pdf"));
}

TEST(OutputFile, longNamesAreCutInTheBaseOnly) {
    QTemporaryDir dir;
    QString base;
    for (int n = 0; n < 100; ++n)
        base += QString::fromUtf8("사"); // 300 bytes
    const OutputFile::Name name{dir.path(), base, QString::fromUtf8(" (JPG·1200px)"), "jpg"};
    // File systems commonly allow 255 bytes in a name. The suffix and ".jpg" take 18, leaving 237
    // for the base, or 79 syllables of 3 bytes. With " 1000" added 232 are left, which is no
    // multiple of 3, so a cut by bytes alone would split a syllable and show up as a replacement
    // character.
    for (int n : {1, 2, 1000}) {
        const QString file = QFileInfo(OutputFile::candidate(name, n)).fileName();
        EXPECT_LE(file.toUtf8().size(), 255);
        EXPECT_TRUE(file.endsWith(n == 1 ? QString::fromUtf8(" (JPG·1200px).jpg")
                                         : QString::fromUtf8(" (JPG·1200px) %1.jpg").arg(n)))
            << file.toStdString();
        EXPECT_TRUE(file.startsWith(QString::fromUtf8("사사사")));
        EXPECT_FALSE(file.contains(QChar::ReplacementCharacter));
    }
    // And such a file really can be written, twice.
    for (int copy = 0; copy < 2; ++copy) {
        auto file = TemporaryFile::create(dir.path(), "jpg");
        file->write(QByteArray("x"));
        // The second round meets the shortened name already taken and must find room for a number
        // as well.
        EXPECT_TRUE(file->publish(name)) << copy;
    }
    EXPECT_EQ(entries(dir.path()).size(), 2);
    // Folders alike.
    const auto folder = OutputFile::makeFolder({dir.path(), base, QString::fromUtf8(" (PDF·2 MB)"), {}});
    ASSERT_TRUE(folder.path);
    EXPECT_TRUE(QFileInfo(*folder.path).isDir());
}

TEST(OutputFile, aNameOfOneLongCharacterKeepsAVisibleBase) {
    QTemporaryDir dir;
    // An "e" carrying 125 combining accents: one character of 251 bytes.
    const QString base = QStringLiteral("e") + QString(125, QChar(0x0301));
    // The suffix and ".heic" take 19 bytes, so at most 236 remain for a single character of 251.
    // Cutting only between whole characters would leave no base at all; the cut has to fall among
    // the accents, keeping the "e" and at least the first of them.
    const OutputFile::Name name{dir.path(), base, QString::fromUtf8(" (JPG·1200px)"), "heic"};
    const QString file = QFileInfo(OutputFile::candidate(name, 1)).fileName();
    EXPECT_LE(QFile::encodeName(file).size(), 255);
    EXPECT_TRUE(file.startsWith(QStringLiteral("e\u0301"))) << file.toStdString();
    EXPECT_TRUE(file.endsWith(QString::fromUtf8(" (JPG·1200px).heic")));
    auto temporary = TemporaryFile::create(dir.path(), "heic");
    temporary->write(QByteArray("x"));
    EXPECT_TRUE(temporary->publish(name));
}
