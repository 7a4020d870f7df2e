/*
 * Exercises the saved export folder, from the bytes kept in the settings to the path they lead to
 * at the moment of asking. A test chooses a folder, changes the disk underneath it, and asks
 * again, so that a result remembered from an earlier call would show up as a failure. A resolved
 * location pairs an optional path with a flag: no path and false means nothing is chosen, no path
 * and true means a choice is stored but cannot be used now.
 */
#include "engine/SaveLocation.h"
#include "platform/UserSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SaveLocationTest : public ::testing::Test {
protected:
    ScopedDefaults defaults;
    QTemporaryDir root;
    // mkpath also succeeds for a folder that is already there, so asking twice for one name is
    // harmless.
    QString folder(const QString& name) {
        const QString path = root.path() + "/" + name;
        QDir().mkpath(path);
        return path;
    }
};

} // namespace

TEST_F(SaveLocationTest, nothingStoredSavesBesideTheOriginals) {
    EXPECT_EQ(SaveLocation::bookmark(), std::nullopt);
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{std::nullopt, false}));
    // A value of another type under the key is no bookmark either.
    defaults->set(UserSettings::saveFolder.key(), QString("/tmp"));
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{std::nullopt, false}));
}

TEST_F(SaveLocationTest, aChosenFolderResolvesAfreshAtEveryUse) {
    const QString chosen = folder("Exports 2024");
    ASSERT_TRUE(SaveLocation::set(chosen));
    const auto stored = SaveLocation::bookmark();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{chosen, false}));
    EXPECT_EQ(SaveLocation::path(*stored), chosen);
    EXPECT_EQ(SaveLocation::name(stored), "Exports 2024");

    // Deleted: missing, and the stored bytes stay for when it comes back.
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{std::nullopt, true}));
    EXPECT_EQ(SaveLocation::bookmark(), stored);
    // The name comes out of the stored bytes, so it can still be shown for a folder that is no
    // longer on disk.
    EXPECT_EQ(SaveLocation::name(stored), "Exports 2024");

    // This is a new directory at the old path. The unchanged bookmark accepts it, so deleting and
    // recreating a folder needs no new choice.
    QDir().mkpath(chosen);
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{chosen, false}));

    // Replaced by a plain file of the same name.
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Something exists at the path, but only a directory counts.
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{std::nullopt, true}));
}

TEST_F(SaveLocationTest, aFolderThatCannotBeWrittenIsMissingButKeepsItsName) {
    const QString chosen = folder("Locked");
    ASSERT_TRUE(SaveLocation::set(chosen));
    // The folder is chosen while it can still be written; write access goes away only afterwards,
    // as it would for a user.
    const ReadOnlyFolder readOnly(chosen);
    if (!readOnly.holds())
        GTEST_SKIP() << "cannot take write access away here (no chattr, mode bits ignored)";
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{std::nullopt, true}));
    EXPECT_EQ(SaveLocation::usable(*SaveLocation::bookmark()), std::nullopt);
    EXPECT_EQ(SaveLocation::name(SaveLocation::bookmark()), "Locked");
}

// Making the whole tree private matters as much as the new namespace, because a copied mount tree
// can still pass mount events on to the one it came from.
TEST_F(SaveLocationTest, aFolderOnAnUnmountedVolumeIsMissing) {
    // A mount namespace of our own, so the test's mounts are seen by no other process and vanish
    // with it.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "cannot mount here (needs CAP_SYS_ADMIN)";
    const QString volume = folder("Volume");
    const QByteArray where = QFile::encodeName(volume);
    ASSERT_EQ(mount("kelvara-test", where.constData(), "tmpfs", 0, nullptr), 0);
    const auto onVolume = SaveLocation::makeBookmark(volume);
    ASSERT_TRUE(onVolume.has_value());
    ASSERT_TRUE(SaveLocation::set(volume));
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{volume, false}));

    // The empty mount-point folder left behind still exists and can be written to.
    ASSERT_EQ(umount(where.constData()), 0);
    ASSERT_TRUE(QFileInfo(volume).isDir());
    // Checking for a writable directory is not enough here: it would accept the mount point, and
    // files would land on the disk underneath. The bookmark therefore has to know which mount it
    // was made on.
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{std::nullopt, true}));
    EXPECT_EQ(SaveLocation::path(*onVolume), std::nullopt);
    // Unlike a deleted folder, one on an absent volume gives no name either.
    EXPECT_EQ(SaveLocation::name(onVolume), std::nullopt);

    // This tmpfs is new and empty, yet it counts as the same volume, since it has the same source
    // name and the same place.
    ASSERT_EQ(mount("kelvara-test", where.constData(), "tmpfs", 0, nullptr), 0);
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{volume, false}));
    // A mount point cannot be removed while in use, so the volume goes before the temporary folder
    // is cleaned up.
    umount(where.constData());
}

TEST_F(SaveLocationTest, aFolderThatCannotBeBookmarkedKeepsThePreviousChoice) {
    const QString chosen = folder("Kept");
    ASSERT_TRUE(SaveLocation::set(chosen));
    const auto stored = SaveLocation::bookmark();
    QFile file(root.path() + "/plain.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& bad :
         {root.path() + "/absent", root.path() + "/plain.txt", QString("relative/dir"), QString()}) {
        EXPECT_EQ(SaveLocation::makeBookmark(bad), std::nullopt) << bad.toStdString();
        EXPECT_FALSE(SaveLocation::set(bad)) << bad.toStdString();
        // A refused folder must leave the earlier bytes untouched, not clear them.
        EXPECT_EQ(SaveLocation::bookmark(), stored);
    }
    // Passing no folder is the way to clear the choice, and it removes the key instead of storing
    // an empty value.
    EXPECT_TRUE(SaveLocation::set(std::nullopt));
    EXPECT_FALSE(defaults->contains(UserSettings::saveFolder.key()));
}

TEST_F(SaveLocationTest, bookmarksOfSlotFoldersAndBytesThatAreNoBookmark) {
    const QString slotFolder = folder("Slot");
    const auto bytes = SaveLocation::makeBookmark(slotFolder);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(SaveLocation::usable(*bytes), slotFolder);
    // Making a slot's bookmark stores nothing as the default.
    EXPECT_FALSE(defaults->contains(UserSettings::saveFolder.key()));

    // The entries fail at different stages: not JSON, JSON but no object, a path that is relative
    // or no text, a mount that is no text. The path with a zero character would be read by a
    // system call as plain /tmp, which exists, so it has to be refused before it gets that far.
    const QByteArray notBookmarks[] = {
        QByteArray(),
        QByteArray("\x00\xff\x10", 3),
        QByteArray("/tmp"),
        QByteArray("{\"path\":\"relative\"}"),
        QByteArray("{\"path\":42}"),
        QByteArray("{\"path\":\"/tmp\\u0000/x\"}"),
        QByteArray("{\"path\":\"/tmp\",\"mount\":7}"),
        QByteArray("[\"/tmp\"]"),
    };
    for (const QByteArray& garbage : notBookmarks) {
        EXPECT_EQ(SaveLocation::usable(garbage), std::nullopt) << garbage.toStdString();
        EXPECT_EQ(SaveLocation::path(garbage), std::nullopt) << garbage.toStdString();
        EXPECT_EQ(SaveLocation::name(garbage), std::nullopt) << garbage.toStdString();
    }
    EXPECT_EQ(SaveLocation::name(std::nullopt), std::nullopt);
    // The root has no last path component to take a name from, so the slash itself is the name.
    EXPECT_EQ(SaveLocation::name(SaveLocation::makeBookmark("/")), "/");

    // A garbage default folder counts as set but missing.
    defaults->set(UserSettings::saveFolder.key(), QByteArray("garbage"));
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{std::nullopt, true}));
}

TEST_F(SaveLocationTest, aTestRunIgnoresTheStoredFolder) {
    // A folder is stored first, so that there is something to ignore; the result must then look
    // like nothing chosen, not like a missing folder.
    ASSERT_TRUE(SaveLocation::set(folder("Stored")));
    const IgnoringUserSettings ignoring;
    EXPECT_EQ(SaveLocation::bookmark(), std::nullopt);
    EXPECT_EQ(SaveLocation::resolved(), (SaveLocation::Resolved{std::nullopt, false}));
}
