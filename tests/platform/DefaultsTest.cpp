/*
 * Checks a key-value store kept in a JSON file: typed values that survive a restart, reads that
 * give nothing when the type is wrong, and files that are damaged, linked or not regular. A
 * restart is played by building a second Defaults on the same path, which can know only what the
 * first one put on disk. Each test has a temporary folder of its own, so no state passes between
 * them.
 */
#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <sys/stat.h>

namespace {

class DefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The folder "sub" does not exist at first, so in tests that skip writeFile a successful set()
    // also shows that the store creates the missing folder.
    QString path() const { return folder.path() + "/sub/defaults.json"; }
    // Puts raw bytes where the store will look; call it before building the Defaults that should
    // read them.
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(folder.path() + "/sub");
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

TEST_F(DefaultsTest, valuesKeepTheirTypesAcrossARestart) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    {
        Defaults store(path());
        EXPECT_TRUE(store.set("orb.pinnedToDesktop", true));
        // 2 to the power of 62 needs a 64-bit integer, so a path through 32 bits would lose it.
        EXPECT_TRUE(store.set("size.png", qint64(1) << 62));
        EXPECT_TRUE(store.set("orb.homeFraction", 0.25));
        EXPECT_TRUE(store.set("orb.center", QString("{12, 34}")));
        EXPECT_TRUE(store.set("update.checkedAt", when));
        // The length is given because the first byte is zero and would end a plain C string: 2 raw
        // bytes, a space and 8 letters make 11.
        EXPECT_TRUE(store.set("save.folder", QByteArray("\x00\xff bookmark", 11)));
        EXPECT_TRUE(store.set("menu.formats", QStringList{"webp", "png"}));
        EXPECT_TRUE(store.set("usage.map", QVariantMap{{"a", 1}, {"b", QVariantList{true, "x"}}}));
    }
    // The first store is gone by now, so every value below comes from the file.
    Defaults store(path());
    EXPECT_EQ(store.boolean("orb.pinnedToDesktop"), true);
    EXPECT_EQ(store.integer("size.png"), qint64(1) << 62);
    EXPECT_EQ(store.real("orb.homeFraction"), 0.25);
    EXPECT_EQ(store.string("orb.center"), "{12, 34}");
    EXPECT_EQ(store.date("update.checkedAt"), when);
    EXPECT_EQ(store.data("save.folder"), QByteArray("\x00\xff bookmark", 11));
    EXPECT_EQ(store.stringList("menu.formats"), (QStringList{"webp", "png"}));
    const auto map = store.dictionary("usage.map");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value("a").toLongLong(), 1);
}

TEST_F(DefaultsTest, wrongTypesReadAsAbsent) {
    Defaults store(path());
    store.set("flag", QString("true"));
    store.set("count", QString("27"));
    store.set("fraction", 2.5);
    // A real number with no fraction reads as an integer, so 3.0 gives 3, while 2.5 above is
    // refused rather than rounded.
    store.set("whole", 3.0);
    store.set("list", QVariantList{"a", 1});
    EXPECT_EQ(store.boolean("flag"), std::nullopt);
    EXPECT_EQ(store.boolean("missing"), std::nullopt);
    EXPECT_EQ(store.integer("count"), std::nullopt);
    EXPECT_EQ(store.integer("fraction"), std::nullopt);
    EXPECT_EQ(store.integer("whole"), 3);
    EXPECT_EQ(store.integer("flag"), std::nullopt);
    EXPECT_EQ(store.date("count"), std::nullopt);
    // One element that is not text makes the whole list unreadable as a string list; array() still
    // returns it.
    EXPECT_EQ(store.stringList("list"), std::nullopt);
    EXPECT_TRUE(store.array("list"));
}

TEST_F(DefaultsTest, garbageOnDiskNeverCrashesAndReadsAsAbsent) {
    // Well-formed JSON with awkward values: numbers beyond 64 bits, tagged dates and data that do
    // not decode, and a null. The value of "neg" is exactly the smallest qint64, so it must still
    // be read.
    writeFile(R"({"big": 1e300, "huge": 123456789012345678901234567890, "neg": -9223372036854775808,
                 "date": {"$date": "not a date"}, "data": {"$data": "***"}, "nul": null,
                 "bool": true, "nested": {"$date": 5}})");
    Defaults store(path());
    EXPECT_EQ(store.integer("big"), std::nullopt);
    EXPECT_EQ(store.integer("huge"), std::nullopt);
    EXPECT_EQ(store.integer("neg"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(store.date("date"), std::nullopt);
    EXPECT_EQ(store.data("data"), std::nullopt);
    EXPECT_FALSE(store.contains("nul"));
    EXPECT_EQ(store.boolean("bool"), true);
    // The tag holds a number instead of text, so the object is taken as an ordinary dictionary,
    // not as a date.
    EXPECT_TRUE(store.dictionary("nested"));
}

TEST_F(DefaultsTest, aDamagedFileIsKeptAsideNotOverwritten) {
    writeFile("{ not json");
    Defaults store(path());
    EXPECT_FALSE(store.contains("x"));
    // This write creates a new defaults.json; the unreadable bytes must still be found under the
    // ".damaged" name afterwards.
    store.set("x", true);
    QFile aside(path() + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "{ not json");
    EXPECT_EQ(Defaults(path()).boolean("x"), true);
}

// A FIFO would block the start for ever and /dev/zero never ends: anything but a regular file
// of a plausible size is moved aside, and the store starts empty and usable.
TEST_F(DefaultsTest, onlyARegularFileOfPlausibleSizeIsRead) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const std::vector<Case> cases = {
        {"fifo", [](const QString& at) { ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); }},
        {"link to /dev/zero", [](const QString& at) { ASSERT_TRUE(QFile::link("/dev/zero", at)); }},
        {"oversized",
         [](const QString& at) {
             QFile file(at);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 64 × 2^20 bytes, that is 64 MiB.
             ASSERT_TRUE(file.resize(qint64(64) << 20)); // sparse: costs no disk
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left; an old ".damaged" file would otherwise satisfy the
        // check below by itself.
        QDir(folder.path() + "/sub").removeRecursively();
        QDir().mkpath(folder.path() + "/sub");
        c.make(path());
        Defaults store(path());
        EXPECT_FALSE(store.contains("x"));
        // Checked before the first set(), so moving aside has to happen while the store is being
        // built. exists() follows a link to its target, hence the separate question about the link
        // itself.
        EXPECT_TRUE(QFileInfo(path() + ".damaged").isSymLink() || QFileInfo::exists(path() + ".damaged"));
        EXPECT_TRUE(store.set("x", true));
        EXPECT_EQ(Defaults(path()).boolean("x"), true);
    }
}

TEST_F(DefaultsTest, aLinkToARegularFileIsRead) {
    writeFile(R"({"x": true})");
    const QString target = folder.path() + "/target.json";
    // Moves the written file away so that its old name is free for the link.
    ASSERT_TRUE(QFile::rename(path(), target));
    ASSERT_TRUE(QFile::link(target, path()));
    EXPECT_EQ(Defaults(path()).boolean("x"), true);
}

// Writing replaces a link with a file of its own: the file the link pointed at, perhaps another
// program's, keeps every byte.
TEST_F(DefaultsTest, aLinkIsReplacedNotWrittenThrough) {
    const QString target = folder.path() + "/config.json";
    // The spacing and "1.50" would hardly survive being parsed and written again, so comparing
    // bytes reveals even a rewrite with equal values.
    const QByteArray theirs = R"({"x": true, "their": null, "n": 1.50})";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(theirs);
    }
    QDir().mkpath(folder.path() + "/sub");
    ASSERT_TRUE(QFile::link(target, path()));
    Defaults store(path());
    EXPECT_EQ(store.boolean("x"), true);
    EXPECT_TRUE(store.set("y", true));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), theirs);
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(Defaults(path()).boolean("y"), true);
    // Hidden names are listed too, so a temporary file left behind by the replacement would show
    // up here.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Hidden | QDir::Files),
              QStringList{QFileInfo(path()).fileName()});
}

TEST_F(DefaultsTest, refusesValuesItCannotKeep) {
    Defaults store(path());
    // JSON has no notation for NaN or infinity, so set() reports failure and the key stays absent.
    EXPECT_FALSE(store.set("nan", std::nan("")));
    EXPECT_FALSE(store.set("inf", std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(store.set("point", QPointF(1, 2)));
    EXPECT_FALSE(store.contains("nan"));
    EXPECT_FALSE(store.contains("point"));
}

TEST_F(DefaultsTest, announcesEveryWriteAndRemove) {
    Defaults store(path());
    QSignalSpy spy(&store, &Defaults::changed);
    store.set("merge.asksOrder", false);
    // Writing the same value again is announced as well: two writes and one remove make the 3
    // signals counted below.
    store.set("merge.asksOrder", false);
    store.remove("merge.asksOrder");
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).toString(), "merge.asksOrder");
    EXPECT_FALSE(store.contains("merge.asksOrder"));
    EXPECT_FALSE(Defaults(path()).contains("merge.asksOrder"));
}

TEST_F(DefaultsTest, standardStoreCanBeReplaced) {
    Defaults mine(path());
    Defaults::setStandard(&mine);
    EXPECT_EQ(&Defaults::standard(), &mine);
    // The standard store is held by address, as the comparison above shows, so it must be reset
    // before the local object goes out of scope.
    Defaults::setStandard(nullptr);
    EXPECT_NE(&Defaults::standard(), &mine);
    EXPECT_TRUE(Defaults::standardFilePath().endsWith("/kelvara/defaults.json"));
}
