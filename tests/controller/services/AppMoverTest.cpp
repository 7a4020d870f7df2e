// Moving the bundle into ~/Applications and its desktop entry, in a temporary home: where a bundle
// counts as installed, what the move does to odd names, older copies and other file systems, what
// it refuses without losing anything, and that the entry reads back with GLib's own reader.

#include "controller/services/AppMover.h"

#include "TestSupport.h"
#include "controller/services/MoveReason.h"
#include "engine/Loc.h"
#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>

namespace {

// Each test gets a fresh temporary home, and the environment points there, so that bundles, trash
// and desktop entries stay out of the real one.
class AppMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("HOME");
        oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // Set as well as HOME, because a value inherited from the caller would take precedence
        // over the default below HOME.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(".local/share")));
        QDir(home.path()).mkpath("Downloads");
    }
    void TearDown() override {
        qputenv("HOME", oldHome);
        // A null value means the variable was not set before, which differs from being set to an
        // empty string.
        oldData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldData);
    }

    QString downloads() const { return home.filePath("Downloads"); }
    QString applications() const { return home.filePath("Applications"); }

    // A bundle: bin/kelvara (executable), share/kelvara/Info.json and a link inside.
    static void makeBundle(const QString& folder, const QByteArray& marker = "one") {
        QDir().mkpath(folder + "/bin");
        QDir().mkpath(folder + "/share/kelvara");
        QFile program(folder + "/bin/kelvara");
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        // The marker sits in a comment of the script and tells two copies of the same name apart.
        program.write("#!/bin/sh\n# " + marker + "\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile info(folder + "/share/kelvara/Info.json");
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("{}");
        info.close();
        // The link is relative to share/, so it still resolves after the whole folder has moved.
        QFile::link("kelvara/Info.json", folder + "/share/info-link");
    }
    static void expectWhole(const QString& folder, const QByteArray& marker = "one") {
        QFile program(folder + "/bin/kelvara");
        ASSERT_TRUE(program.open(QIODevice::ReadOnly)) << folder.toStdString();
        EXPECT_TRUE(program.readAll().contains(marker));
        EXPECT_TRUE(QFileInfo(program).isExecutable());
        // symLinkTarget() gives an absolute path, so this holds only if the link leads to the
        // Info.json inside this very folder and not to the bundle's former place.
        EXPECT_EQ(QFileInfo(folder + "/share/info-link").symLinkTarget(),
                  QFileInfo(folder + "/share/kelvara/Info.json").absoluteFilePath());
    }

    QTemporaryDir home;
    QByteArray oldHome, oldData;
};

TEST_F(AppMoverTest, OnlyTheApplicationsFolderAndSystemFoldersCountAsInstalled) {
    QDir().mkpath(applications() + "/Tools/Kelvara");
    // This name begins with the same letters as the Applications folder, so a plain comparison of
    // text prefixes would wrongly accept it.
    QDir().mkpath(home.filePath("ApplicationsOld/Kelvara"));
    const struct {
        QString path;
        bool installed;
    } cases[] = {
        {applications() + "/Kelvara", true},
        {applications() + "/Tools/Kelvara", true},
        {downloads() + "/Kelvara", false},
        {home.filePath("ApplicationsOld/Kelvara"), false},
        {applications(), false},
        {"/opt/kelvara", true},
        {"/usr/lib/kelvara", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppMover::isInApplications(c.path), c.installed) << c.path.toStdString();

    // A linked Applications folder counts where it leads.
    QDir(applications()).removeRecursively();
    // The path asked about next never mentions the link, so it counts as installed only if the
    // Applications folder is resolved before comparing.
    ASSERT_TRUE(QFile::link(downloads(), applications()));
    EXPECT_TRUE(AppMover::isInApplications(downloads() + "/Kelvara"));
}

TEST_F(AppMoverTest, ABundleWithAnOddNameMovesWholeAndAnOlderCopyGoesToTheTrash) {
    // Quotes, a command substitution, a percent sign, a trailing space and two bytes that are not
    // valid UTF-8: the name has to survive without being quoted, trimmed or re-encoded wrongly.
    const QString name = QString::fromUtf8("Kelvara \"q\" $(touch x) 100% ") + QFile::decodeName("\xff\xfe");
    makeBundle(downloads() + "/" + name, "new");
    // The older copy has the same name and so occupies the very place the new one moves to.
    makeBundle(applications() + "/" + name, "old");

    QString error;
    const std::optional<QString> moved = AppMover::move(downloads() + "/" + name, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    EXPECT_EQ(*moved, applications() + "/" + name);
    expectWhole(*moved, "new");
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/" + name));
    const QStringList trashed =
        QDir(home.filePath(".local/share/Trash/files")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Exactly one item: the older copy went there, the moved original did not. Its name is taken
    // from the listing, so the test does not depend on how the trash names it.
    ASSERT_EQ(trashed.size(), 1);
    expectWhole(home.filePath(".local/share/Trash/files/") + trashed.first(), "old");
    // A file x here would mean that a shell had run the $(touch x) in the name.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("x")));
}

TEST_F(AppMoverTest, AcrossFileSystemsTheCopyIsRenamedIntoPlaceAndTheOriginalRemoved) {
    QTemporaryDir other(QStringLiteral("/dev/shm/kelvara-move-XXXXXX"));
    struct stat a {
    }, b{};
    // A rename cannot cross file systems, so differing device numbers force the copying path.
    // Where the temporary home shares the device of /dev/shm, the test would prove nothing and is
    // skipped.
    if (!other.isValid() || ::stat("/dev/shm", &a) != 0 || ::stat(QFile::encodeName(home.path()), &b) != 0 ||
        a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system here";
    makeBundle(other.filePath("Kelvara"));
    QString error;
    const std::optional<QString> moved = AppMover::move(other.filePath("Kelvara"), &error);
    ASSERT_TRUE(moved) << error.toStdString();
    expectWhole(*moved);
    EXPECT_FALSE(QFileInfo::exists(other.filePath("Kelvara")));
    // Hidden entries are listed too, so a leftover with a dotted name would also show.
    EXPECT_EQ(QDir(applications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Kelvara"})
        << "a temporary copy was left behind";
}

TEST_F(AppMoverTest, AnUnusableApplicationsFolderFailsWithTheBundleLeftAlone) {
    const QString bundle = downloads() + "/Kelvara";
    makeBundle(bundle);
    // Every refusal must give a reason and leave the bundle whole. The same bundle serves all
    // three cases, each obstacle being cleared before the next is set up.
    const auto expectRefused = [&](const char* what) {
        QString error;
        EXPECT_FALSE(AppMover::move(bundle, &error)) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
        expectWhole(bundle);
    };

    QFile file(applications());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    expectRefused("a file");
    QFile::remove(applications());

    // An existence check follows the link and reports nothing there, although the name is taken.
    ASSERT_TRUE(QFile::link(home.filePath("nowhere"), applications()));
    expectRefused("a dangling link");
    // Removes the link itself; its target never existed.
    QFile::remove(applications());

    QDir().mkpath(applications());
    ReadOnlyFolder readOnly(applications());
    // Checked only where holds() says so: permission bits do not stop root, for one.
    if (readOnly.holds()) expectRefused("a read-only folder");
}

// The reason in the failure alert speaks the interface language, for our own reasons and the
// file system's alike.
TEST_F(AppMoverTest, TheReasonOfAFailedMoveIsInTheInterfaceLanguage) {
    const QString bundle = downloads() + "/Kelvara";
    makeBundle(bundle);
    // A plain file where the folder belongs makes every move fail alike, so one bundle does for
    // all the languages.
    QFile file(applications());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        Lang lang;
        const char* reason;
    } cases[] = {
        {Lang::ko, "은(는) 폴더가 아닙니다"},
        {Lang::ja, "はフォルダではありません"},
        {Lang::en, " is not a folder"},
    };
    for (const auto& c : cases) {
        Loc::setLang(c.lang);
        QString error;
        EXPECT_FALSE(AppMover::move(bundle, &error));
        // The message is the path with the reason joined straight on. The English text brings its
        // own leading space, while the Korean and Japanese ones attach to the path directly.
        EXPECT_EQ(error, applications() + QString::fromUtf8(c.reason));
    }
    Loc::setLang(Lang::ko);

    using MoveReason::text;
    // Here the language is an argument, so the result does not depend on the one set just before.
    EXPECT_EQ(text(std::make_error_code(std::errc::permission_denied), Lang::ja), "アクセス権がありません");
    EXPECT_EQ(text(std::make_error_code(std::errc::read_only_file_system), Lang::ko),
              "읽기 전용 파일 시스템입니다");
    EXPECT_EQ(text(std::make_error_code(std::errc::file_exists), Lang::en),
              "An item with the same name already exists");
    // Unlike the three errors above, this one is expected as a general sentence with the errno's
    // name in brackets.
    EXPECT_EQ(text(std::make_error_code(std::errc::io_error), Lang::ja), "ファイルシステムのエラー (EIO)");
}

TEST_F(AppMoverTest, ThroughALinkedApplicationsFolderTheRunningBundleIsAlreadyThereAndNeverTrashed) {
    const QString bundle = downloads() + "/Kelvara";
    makeBundle(bundle);
    // Applications now leads to Downloads, so the bundle and the place it should move to are one
    // folder. Taking the occupant for an older copy would send the running program to the trash.
    ASSERT_TRUE(QFile::link(downloads(), applications()));
    QString error;
    const std::optional<QString> moved = AppMover::move(bundle, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    expectWhole(bundle);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(".local/share/Trash/files/Kelvara")));
}

TEST_F(AppMoverTest, TheDesktopEntryReadsBackAndGoesWhenItsProgramIsGone) {
    // GLib looks the program up before expanding "%%", so its check uses a name without "%".
    const QString bundle = applications() + "/Kel \"v\" $HOME `x` \\ 'q'";
    // The program must really exist and be executable, since GLib gives no info for an entry whose
    // program it cannot find.
    makeBundle(bundle);
    AppMover::updateDesktopEntry(bundle);
    const QString entry = DesktopEntry::filePath("app.kelvara.prototype");
    ASSERT_TRUE(QFileInfo::exists(entry));

    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(entry).constData());
    ASSERT_NE(info, nullptr) << "GLib cannot read the entry";
    EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(info)), "Kelvara");
    // Split as GLib splits it when it launches the program.
    char* exec = g_desktop_app_info_get_string(info, "Exec");
    gint argc = 0;
    gchar** argv = nullptr;
    // Two layers are undone here: reading the key removed the key file's escapes, and this call
    // removes the quoting of the arguments.
    ASSERT_TRUE(g_shell_parse_argv(exec, &argc, &argv, nullptr)) << exec;
    // The path stays one argument despite its spaces and quotes, and %U stays as written because
    // only a launch expands it.
    ASSERT_EQ(argc, 2);
    EXPECT_EQ(QFile::decodeName(argv[0]), bundle + "/bin/kelvara");
    EXPECT_STREQ(argv[1], "%U");
    g_strfreev(argv);
    g_free(exec);
    // The list belongs to `info` and is not freed here; it must be read before the unref below.
    const char* const* types = g_app_info_get_supported_types(G_APP_INFO(info));
    ASSERT_NE(types, nullptr);
    QStringList supported;
    for (; *types; ++types)
        supported << QString::fromUtf8(*types);
    EXPECT_TRUE(supported.contains("application/pdf"));
    EXPECT_TRUE(supported.contains("image/heic"));
    g_object_unref(info);
    // The project's own reader has to arrive at the same path as GLib did.
    EXPECT_EQ(DesktopEntry::program("app.kelvara.prototype"), bundle + "/bin/kelvara");

    // The copy moved away: a launch from elsewhere removes the stale entry.
    QDir(bundle).removeRecursively();
    makeBundle(downloads() + "/Kelvara");
    // This bundle lies outside Applications, so no new entry takes the place of the one removed.
    AppMover::updateDesktopEntry(downloads() + "/Kelvara");
    EXPECT_FALSE(QFileInfo::exists(entry));
}

// The entry is a new file, never written through a link standing in its place; its icon path
// reads back as written, a backslash included; and the desktop's MIME cache is renewed, by the
// desktop's own tool, after writing and after removing.
TEST_F(AppMoverTest, TheDesktopEntryReplacesALinkKeepsItsIconPathAndRenewsTheCache) {
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    const QString calls = tools.filePath("calls");
    QFile tool(tools.filePath("update-desktop-database"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // Each call adds its arguments as one line, so counting line ends counts the calls.
    tool.write("#!/bin/sh\necho \"$*\" >>'" + QFile::encodeName(calls) + "'\n");
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The script's folder comes first, so it is found before any real tool of that name, and the
    // other programs stay reachable.
    qputenv("PATH", QFile::encodeName(tools.path()) + ":" + oldPath);

    const QString entry = DesktopEntry::filePath("app.kelvara.prototype");
    // The fresh home has no such folder yet, and the link below needs one to stand in.
    QDir().mkpath(QFileInfo(entry).absolutePath());
    const QString others = home.filePath("other.desktop");
    QFile other(others);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another program's file\n");
    other.close();
    // Opening the entry for writing would follow this link and overwrite the other program's file.
    ASSERT_TRUE(QFile::link(others, entry));

    // The folder's name holds real backslashes: K\r\n, six characters with the slash. In a key
    // file \r and \n are escapes, so unless the backslashes are doubled on writing, the path reads
    // back with control characters.
    const QString bundle = applications() + "/K\\r\\n";
    makeBundle(bundle);
    QDir().mkpath(bundle + "/share/kelvara");
    QFile icon(bundle + "/share/kelvara/kelvara.svg");
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.close();
    AppMover::updateDesktopEntry(bundle);

    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("another program's file\n")) << "written through the link";
    other.close();
    EXPECT_FALSE(QFileInfo(entry).isSymLink());
    GKeyFile* keys = g_key_file_new();
    ASSERT_TRUE(
        g_key_file_load_from_file(keys, QFile::encodeName(entry).constData(), G_KEY_FILE_NONE, nullptr));
    char* iconValue = g_key_file_get_string(keys, "Desktop Entry", "Icon", nullptr);
    ASSERT_NE(iconValue, nullptr);
    // g_key_file_get_string() has already undone the escapes, so this compares the plain path.
    EXPECT_EQ(QFile::decodeName(iconValue), bundle + "/share/kelvara/kelvara.svg");
    g_free(iconValue);
    g_key_file_free(keys);

    const QString folder = QFileInfo(entry).absolutePath();
    // Waits, because the tool is a program of its own and its line may come late. At least that
    // many calls are enough here; the exact number is checked at the end.
    const auto called = [&calls](int times) {
        return eventually([&] {
            QFile log(calls);
            return log.open(QIODevice::ReadOnly) && log.readAll().count('\n') >= times;
        });
    };
    ASSERT_TRUE(called(1)) << "the cache was not renewed after writing";
    QDir(bundle).removeRecursively();
    // With no bundle given there is nothing to write, but the entry whose program has just been
    // deleted must still go.
    AppMover::updateDesktopEntry(std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(entry));
    ASSERT_TRUE(called(2)) << "the cache was not renewed after removing";
    QFile log(calls);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Exactly two calls, one for writing and one for removing, each quiet and naming the folder
    // that holds the entry.
    EXPECT_EQ(QString::fromUtf8(log.readAll()), "-q " + folder + "\n-q " + folder + "\n");
    qputenv("PATH", oldPath);
}

// Inside the quotes, a backslash goes before each double quote, backtick, dollar sign and
// backslash; then the key file's own escaping doubles every backslash. So a quote ends up with two
// backslashes before it, and a single backslash becomes four. A percent sign is doubled, so that
// %U in a folder's name is not taken for a field code.
TEST(DesktopEntryTest, AProgramPathIsOneQuotedArgumentWithNoFieldCodes) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/a/b", R"("/a/b")"},
        {"/a b/c", R"("/a b/c")"},
        {"/a/100%/k %U", R"("/a/100%%/k %%U")"},
        {R"(/a/"q"/$(x)/`y`)", R"("/a/\\"q\\"/\\$(x)/\\`y\\`")"},
        {R"(/a\b)", R"("/a\\\\b")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::execArgument(c.path), QString::fromUtf8(c.exec)) << c.path;
}

} // namespace
