// One instance per user over a private session bus: the first launch takes the name, a later one
// hands its files over or asks the first to come forward; whatever else arrives is dropped.

#include "PrivateBus.h"

#include "platform/desktop/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QUrl>

#include <memory>

namespace {

const QString name = QStringLiteral("app.kelvara.test");

struct InstanceTest : ::testing::Test {
    void SetUp() override {
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not be started";
    }
    PrivateBus bus;
};

// Sends Open straight onto the bus, as any program of the user could.
QDBusMessage sendOpen(QDBusConnection connection, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        name, QStringLiteral("/app/kelvara/test"), SingleInstance::interfaceName(), QStringLiteral("Open"));
    call.setArguments(arguments);
    return connection.call(call, QDBus::BlockWithGui, 5000);
}

} // namespace

TEST_F(InstanceTest, aLaterLaunchHandsItsFilesToTheFirst) {
    SingleInstance first(bus.connect(QStringLiteral("first")), name);
    ASSERT_EQ(first.claim({}), SingleInstance::Role::first);
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    QSignalSpy activated(&first, &SingleInstance::activateRequested);

    const QStringList files{QStringLiteral("/tmp/a b.png"), QStringLiteral("/tmp/100%#?.pdf"),
                            QStringLiteral("/tmp/사진.heic")};
    SingleInstance later(bus.connect(QStringLiteral("later")), name);
    EXPECT_EQ(later.claim(files), SingleInstance::Role::handedOver);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toStringList(), files);
    EXPECT_EQ(activated.size(), 0);

    SingleInstance bare(bus.connect(QStringLiteral("bare")), name);
    EXPECT_EQ(bare.claim({}), SingleInstance::Role::handedOver);
    EXPECT_EQ(activated.size(), 1);
    EXPECT_EQ(opened.size(), 1);
}

// Open requests from anyone on the bus: only local file URLs reach the program; arguments of the
// wrong types are answered with an error and reach nothing.
TEST_F(InstanceTest, hostileRequestsAreFiltered) {
    SingleInstance first(bus.connect(QStringLiteral("first")), name);
    ASSERT_EQ(first.claim({}), SingleInstance::Role::first);
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));

    const QStringList uris{QStringLiteral("http://example.com/a.png"),
                           QStringLiteral("file://otherhost/b.png"),
                           QStringLiteral("file:///ok%20c.png"),
                           QString(),
                           QStringLiteral("%%%"),
                           QStringLiteral("file:///a%00b.png"),
                           QStringLiteral("file:relative.png"),
                           QStringLiteral("/bare/path.png"),
                           QString(5000, QLatin1Char('x'))};
    QDBusMessage answer = sendOpen(stranger, {uris, QVariantMap()});
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toStringList(), QStringList{"/ok c.png"});

    answer = sendOpen(stranger, {42, QStringLiteral("x")});
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
    answer = sendOpen(stranger, {});
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(opened.size(), 1);
}

// A holder of the name that does not answer leaves the later launch to run by itself; so do a
// missing bus and a name that cannot be a bus name.
// A first instance whose thread is busy answers nothing in time: the request still reaches it
// once it is free, and the later launch ends rather than start a second orb.
TEST_F(InstanceTest, aBusyFirstInstanceStillTakesTheFiles) {
    QThread busy;
    busy.start();
    auto* first = new SingleInstance(bus.connect(QStringLiteral("first")), name);
    ASSERT_EQ(first->claim({}), SingleInstance::Role::first);
    QSignalSpy opened(first, &SingleInstance::openRequested);
    first->moveToThread(&busy);
    QSemaphore gate;
    QMetaObject::invokeMethod(first, [&gate] { gate.acquire(); });

    SingleInstance later(bus.connect(QStringLiteral("later")), name);
    EXPECT_EQ(later.claim({QStringLiteral("/tmp/a.png")}), SingleInstance::Role::handedOver);
    gate.release();
    EXPECT_TRUE(opened.wait(10000) || opened.size() == 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toStringList(), QStringList{QStringLiteral("/tmp/a.png")});
    busy.quit();
    busy.wait();
    delete first;
}

TEST_F(InstanceTest, withoutAnAnsweringInstanceALaunchRunsAlone) {
    QDBusConnection squatter = bus.connect(QStringLiteral("squatter"));
    ASSERT_TRUE(squatter.registerService(name));
    SingleInstance later(bus.connect(QStringLiteral("later")), name);
    EXPECT_EQ(later.claim({QStringLiteral("/tmp/a.png")}), SingleInstance::Role::alone);

    SingleInstance offline(QDBusConnection(QStringLiteral("never connected")), name);
    EXPECT_EQ(offline.claim({}), SingleInstance::Role::alone);
    for (const char* bad : {"", "kelvara", "1app.kelvara", "app..kelvara", "app.kel vara", "app.kelvara."}) {
        SingleInstance odd(bus.connect(QStringLiteral("odd")), QString::fromLatin1(bad));
        EXPECT_EQ(odd.claim({}), SingleInstance::Role::alone) << bad;
    }
}

// A launch of another copy (a newer download beside the installed one) hands nothing over: it
// hears that another copy runs, and can take the name once that one has let it go.
TEST_F(InstanceTest, anotherCopyHandsNothingOverAndTakesTheNameOnceFree) {
    auto first = std::make_unique<SingleInstance>(bus.connect(QStringLiteral("first")), name);
    ASSERT_EQ(first->claim({}), SingleInstance::Role::first);
    QSignalSpy opened(first.get(), &SingleInstance::openRequested);
    QSignalSpy activated(first.get(), &SingleInstance::activateRequested);

    SingleInstance newer(bus.connect(QStringLiteral("newer")), name);
    newer.program = QStringLiteral("/home/u/Downloads/Kelvara/bin/kelvara");
    EXPECT_EQ(newer.claim({QStringLiteral("/tmp/a.png")}), SingleInstance::Role::otherCopy);
    EXPECT_EQ(newer.takeName(), SingleInstance::Role::alone);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 0);
    EXPECT_EQ(activated.size(), 0);

    first.reset();
    EXPECT_EQ(newer.takeName(), SingleInstance::Role::first);
    SingleInstance later(bus.connect(QStringLiteral("later")), name);
    // The same copy as the one now holding the name.
    later.program = newer.program;
    later.programOf = [&newer](quint32) { return newer.program; };
    QSignalSpy handed(&newer, &SingleInstance::activateRequested);
    EXPECT_EQ(later.claim({}), SingleInstance::Role::handedOver);
    EXPECT_EQ(handed.size(), 1);
}

// An instance that begins to quit lets the name go at once: a launch meanwhile runs as the first,
// rather than hand its files to a program on its way out.
TEST_F(InstanceTest, aQuittingInstanceNoLongerTakesLaunches) {
    SingleInstance quitting(bus.connect(QStringLiteral("quitting")), name);
    ASSERT_EQ(quitting.claim({}), SingleInstance::Role::first);
    QSignalSpy opened(&quitting, &SingleInstance::openRequested);
    quitting.release();
    SingleInstance relaunch(bus.connect(QStringLiteral("relaunch")), name);
    EXPECT_EQ(relaunch.claim({QStringLiteral("/tmp/a.png")}), SingleInstance::Role::first);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 0);
}

TEST(SingleInstance, objectPaths) {
    EXPECT_EQ(SingleInstance::objectPath(QStringLiteral("app.kelvara.prototype")),
              QStringLiteral("/app/kelvara/prototype"));
    EXPECT_EQ(SingleInstance::objectPath(QStringLiteral("org.my-app.x_y")),
              QStringLiteral("/org/my_app/x_y"));
    EXPECT_EQ(SingleInstance::objectPath(QStringLiteral("app")), std::nullopt);
    EXPECT_EQ(SingleInstance::objectPath(QString(300, QLatin1Char('a')) + QStringLiteral(".b")),
              std::nullopt);
}

// A copy that moved itself elsewhere asks the running one to quit; other actions do nothing.
TEST_F(InstanceTest, onlyTheQuitActionEndsTheRunningInstance) {
    SingleInstance first(bus.connect(QStringLiteral("first")), name);
    ASSERT_EQ(first.claim({}), SingleInstance::Role::first);
    QSignalSpy quit(&first, &SingleInstance::quitRequested);
    QSignalSpy activated(&first, &SingleInstance::activateRequested);

    QDBusConnection other = bus.connect(QStringLiteral("other"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(name, QStringLiteral("/app/kelvara/test"),
                                       SingleInstance::interfaceName(), QStringLiteral("ActivateAction"));
    call << QStringLiteral("preferences") << QVariantList() << QVariantMap();
    EXPECT_EQ(other.call(call, QDBus::BlockWithGui, 5000).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(quit.size(), 0);

    SingleInstance::requestQuit(other, name);
    EXPECT_TRUE(quit.wait(5000));
    EXPECT_EQ(quit.size(), 1);
    EXPECT_EQ(activated.size(), 0);
}
