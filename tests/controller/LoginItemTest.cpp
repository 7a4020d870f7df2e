// Opening at login: the autostart entry as a desktop-entry reader sees it (the program's path
// round-trips whatever it holds), switching on and off, and the folders and files that refuse or
// would redirect the write.

#include "TestSupport.h"

#include "controller/LoginItem.h"
#include "doubles/FakeSounds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <glib.h>

namespace {

// The entry's program as the desktop's launcher reads it: the Exec value unescaped as a string,
// split into arguments by the quoting rules, field codes expanded.
QStringList launched(const QString& entryPath) {
    GKeyFile* file = g_key_file_new();
    QStringList argv;
    if (g_key_file_load_from_file(file, QFile::encodeName(entryPath).constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gint argc = 0;
        gchar** args = nullptr;
        if (exec && g_shell_parse_argv(exec, &argc, &args, nullptr)) {
            for (gint k = 0; k < argc; ++k)
                argv.append(QString::fromUtf8(args[k]).replace(QStringLiteral("%%"), QStringLiteral("%")));
            g_strfreev(args);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return argv;
}

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct LoginItemTest : ::testing::Test {
    QTemporaryDir home;
    QString folder() const { return home.filePath(QStringLiteral("config/autostart")); }
    LoginItem item(const QString& program = QStringLiteral("/opt/Kelvara/bin/kelvara")) const {
        return LoginItem(folder(), program);
    }
    FakeSounds sounds;

    struct Entry {
        const char* text;
        bool on;
    };
    // Writes each entry in turn where the login item keeps its own, and reads whether it is on.
    static void expectReadAs(const LoginItem& login, std::initializer_list<Entry> entries) {
        for (const Entry& entry : entries) {
            QFile file(login.entryPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(entry.text);
            file.close();
            EXPECT_EQ(login.isEnabled(), entry.on) << entry.text;
        }
    }
};

} // namespace

// Install paths with blanks, quotes, "$", "%", backslashes, back quotes and line breaks come back
// as exactly one argument, the path itself.
TEST_F(LoginItemTest, theProgramsPathRoundTrips) {
    const QString paths[] = {
        QStringLiteral("/opt/Kelvara/bin/kelvara"),
        QStringLiteral("/home/u/My Apps/Kelvara \"beta\"/kelvara"),
        QStringLiteral("/home/u/$HOME/`id`/100%/%f %U/kelvara"),
        QStringLiteral("/home/u/back\\slash/'single'/kelvara"),
        QStringLiteral("/home/u/line\nbreak\tand tab/;rm -rf ~;/kelvara"),
        QStringLiteral("/home/u/사진 앱/🍎/kelvara"),
    };
    for (const QString& program : paths) {
        const LoginItem login = item(program);
        ASSERT_TRUE(login.enable()) << program.toStdString();
        EXPECT_EQ(launched(login.entryPath()), QStringList{program})
            << readAll(login.entryPath()).toStdString();
    }
}

// The entry's keys, and what the desktop counts as on.
TEST_F(LoginItemTest, onAndOff) {
    LoginItem login = item();
    EXPECT_FALSE(login.isEnabled());
    login.toggle();
    EXPECT_TRUE(login.isEnabled());
    const QString text = readAll(login.entryPath());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\nName=Kelvara\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nX-GNOME-Autostart-enabled=true\n")));
    EXPECT_EQ(QFileInfo(login.entryPath()).fileName(), LoginItem::entryName());
    login.toggle();
    EXPECT_FALSE(QFile::exists(login.entryPath()));
    EXPECT_EQ(sounds.beeps, 0);

    // An entry the user switched off in the desktop's settings is off.
    expectReadAs(login, {
                            {"[Desktop Entry]\nType=Application\nExec=kelvara\n", true},
                            {"[Desktop Entry]\nType=Application\nExec=kelvara\nHidden=true\n", false},
                            {"[Desktop Entry]\nExec=kelvara\nX-GNOME-Autostart-enabled=false\n", false},
                            {"[Other]\nHidden=true\n[Desktop Entry]\nExec=kelvara\n", true},
                            {"", false},
                        });
    // Switching a switched-off entry on writes it anew.
    login.toggle();
    EXPECT_TRUE(login.isEnabled());
}

// The switches are read as the desktop reads them, by the desktop-entry rules: "1" and "0" are
// booleans too, a value that is no boolean leaves the default, and a file GLib cannot read is off.
TEST_F(LoginItemTest, switchesReadAsTheDesktopReadsThem) {
    const LoginItem login = item();
    ASSERT_TRUE(QDir().mkpath(folder()));
    expectReadAs(login, {
                            {"[Desktop Entry]\nExec=kelvara\nHidden=1\n", false},
                            {"[Desktop Entry]\nExec=kelvara\nX-GNOME-Autostart-enabled=0\n", false},
                            {"[Desktop Entry]\nExec=kelvara\nHidden=yes\n", true},
                            {"# written by hand\n[Desktop Entry]\nExec=kelvara\nHidden = false\n", true},
                            {"[Desktop Entry]\n", false},
                            {"[Desktop Entry]\nExec=kelvara\nnot a line of an entry\n", false},
                        });
}

// A link planted where the entry goes is replaced, never written through, and switching off
// removes the link and leaves what it points at.
TEST_F(LoginItemTest, aPlantedLink) {
    const LoginItem login = item();
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString target = home.filePath(QStringLiteral("precious.txt"));
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    ASSERT_TRUE(QFile::link(target, login.entryPath()));
    EXPECT_FALSE(login.isEnabled());
    ASSERT_TRUE(login.enable());
    EXPECT_FALSE(QFileInfo(login.entryPath()).isSymLink());
    EXPECT_EQ(readAll(target), QStringLiteral("keep me"));
    EXPECT_TRUE(login.isEnabled());

    QFile::remove(login.entryPath());
    ASSERT_TRUE(QFile::link(target, login.entryPath()));
    EXPECT_TRUE(login.disable());
    EXPECT_FALSE(QFileInfo(login.entryPath()).isSymLink());
    EXPECT_EQ(readAll(target), QStringLiteral("keep me"));
    // Nothing but the entry is left in the folder.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

// A folder that refuses the entry: a beep, nothing written, nothing left behind.
TEST_F(LoginItemTest, aReadOnlyFolder) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    ReadOnlyFolder locked(folder());
    if (!locked.holds()) GTEST_SKIP() << "no way to make a folder read-only here";
    LoginItem login = item();
    login.toggle();
    EXPECT_EQ(sounds.beeps, 1);
    EXPECT_FALSE(login.isEnabled());
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

// The default folder follows XDG_CONFIG_HOME when it is an absolute path.
TEST(LoginItemFolder, followsTheConfigHome) {
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/some config");
    EXPECT_EQ(LoginItem::defaultFolder(), QStringLiteral("/tmp/some config/autostart"));
    qputenv("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(LoginItem::defaultFolder(), QDir::homePath() + QStringLiteral("/.config/autostart"));
    if (previous.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
}
