/*
 * Checks how a folder is tied to the mount that holds it and how a bookmark finds its folder
 * again. The mount lookup works on a table passed in as text, so it needs no real mounts; the
 * bookmark test uses real folders and a link.
 */
#include "platform/FolderBookmark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

TEST(FolderBookmark, mountPointIsTheLongestThatHoldsThePath) {
    // Lines in the layout of Linux's mountinfo, with the mount point in the fifth field. Special
    // characters are octal there: \040 is a space and \134 a backslash.
    const QByteArray table = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                             "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                             "40 28 8:17 / /media/user/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
                             "41 28 8:18 / /media/user/USB rw - vfat /dev/sdc1 rw\n"
                             "42 28 8:19 / /mnt/back\\134slash rw - ext4 /dev/sdd1 rw\n"
                             "broken line\n";
    // A match must end at a path separator: "/media/user/USBX/a" starts with "/media/user/USB" but
    // belongs to "/".
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/Pictures", "/"},
        {"/", "/"},
        {"/media/user/USB Stick/Photos", "/media/user/USB Stick"},
        {"/media/user/USB Stick", "/media/user/USB Stick"},
        {"/media/user/USB", "/media/user/USB"},
        {"/media/user/USBX/a", "/"},
        {"/mnt/back\\slash/x", "/mnt/back\\slash"},
        {"/procfs", "/"},
    };
    for (const auto& [path, mountPoint] : cases)
        EXPECT_EQ(FolderBookmark::mountPointOf(path, table), QString(mountPoint)) << path;
    EXPECT_EQ(FolderBookmark::mountPointOf("/x", QByteArray()), std::nullopt);
}

TEST(FolderBookmark, referencesTheRealFolderBehindALink) {
    QTemporaryDir root;
    const QString real = root.path() + "/real";
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, root.path() + "/link"));
    const auto bookmark = FolderBookmark::make(root.path() + "/link");
    ASSERT_TRUE(bookmark.has_value());
    // Compared in canonical form, since the temporary folder may itself lie behind a link.
    EXPECT_EQ(FolderBookmark::resolve(*bookmark), QFileInfo(real).canonicalFilePath());
    EXPECT_TRUE(FolderBookmark::isWritableFolder(real));
    EXPECT_FALSE(FolderBookmark::isWritableFolder(root.path() + "/absent"));
}
