// The file manager over a private session bus: the reveal goes out as typed file URIs, and when
// no file manager answers the folders holding the files are opened instead.

#include "PrivateBus.h"

#include "platform/desktop/DesktopWorkspace.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTest>

namespace {

// Answers ShowItems as a file manager does, and writes the calls down.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FakeFileManager(QDBusConnection bus) {
        // The object goes on the bus before the name is claimed, so a caller that finds the name
        // also finds ShowItems behind it.
        bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                           QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    std::vector<QStringList> shown;

public Q_SLOTS:
    // D-Bus matches a call by its argument types, here (as, s), so an entry in shown also proves
    // that the program sent a string list and a string.
    void ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }
};

struct WorkspaceTest : ::testing::Test {
    void SetUp() override {
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not be started";
    }
    PrivateBus bus;
    std::vector<QUrl> opened;
    std::function<void(const QUrl&)> recorder() {
        return [this](const QUrl& url) { opened.push_back(url); };
    }
};

} // namespace

TEST_F(WorkspaceTest, filesAreShownInTheFileManager) {
    FakeFileManager manager(bus.connect(QStringLiteral("manager")));
    DesktopWorkspace workspace(bus.connect(QStringLiteral("program")), recorder());
    // The space becomes %20 and the # becomes %23, since a bare # would start a fragment and cut
    // the name short; the & may stand as it is in a path.
    workspace.reveal({QStringLiteral("/tmp/out/a b.png"), QStringLiteral("/tmp/out/#1 & more.pdf")});
    QTRY_COMPARE_WITH_TIMEOUT(manager.shown.size(), 1u, 5000);
    EXPECT_EQ(manager.shown[0], (QStringList{QStringLiteral("file:///tmp/out/a%20b.png"),
                                             QStringLiteral("file:///tmp/out/%231%20&%20more.pdf")}));
    EXPECT_TRUE(opened.empty());
}

TEST_F(WorkspaceTest, withoutAFileManagerTheFoldersOpen) {
    DesktopWorkspace workspace(bus.connect(QStringLiteral("program")), recorder());
    // a.png and b.png lie in the same folder, so three paths open two folders, in the order in
    // which they first appear.
    workspace.reveal({QStringLiteral("/tmp/out/a.png"), QStringLiteral("/tmp/out/b.png"),
                      QStringLiteral("/tmp/other/Album (PNG)")});
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 2u, 5000);
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/out")),
                                         QUrl::fromLocalFile(QStringLiteral("/tmp/other"))}));
}

TEST_F(WorkspaceTest, linksGoToTheDesktopsHandler) {
    DesktopWorkspace workspace(bus.connect(QStringLiteral("program")), recorder());
    // The %26 must stay encoded: a plain & would end the subject after the a.
    workspace.open(QUrl(QStringLiteral("mailto:fixes@example.com?subject=a%26b")));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("mailto:fixes@example.com?subject=a%26b"))});
    // Nothing to show opens nothing, so the count stays at the one link.
    workspace.reveal({});
    EXPECT_EQ(opened.size(), 1u);
}

#include "WorkspaceTest.moc"
