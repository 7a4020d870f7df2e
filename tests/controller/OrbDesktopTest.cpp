// The live orb on a desktop of its own (with-desktop.sh: Xvfb and openbox): real files dragged
// from another program's window with the real pointer (xdotool) open the ring, hover a petal
// and are dropped on it, the source being told copy; a refused drag released over the orb shows
// its fix-request action; while files wait for a choice, a press anywhere else closes the ring.

#include "Fixtures.h"
#include "QtPrinters.h"
#include "ScreenFrames.h"
#include "TestSupport.h"
#include "controller/OrbController.h"
#include "controller/OrbPanel.h"
#include "doubles/FakeSounds.h"
#include "doubles/FakeWorkspace.h"
#include "engine/Slots.h"
#include "platform/UserSettings.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <cmath>
#include <numbers>

namespace {

struct Run {
    int slot;
    PageMode mode;
    std::vector<SourceImage> files;
};

class LiveOrb : public OrbController {
public:
    std::vector<Run> runs;
    void run(const Petal& petal, PageMode mode) override {
        runs.push_back({petal.slot, mode, files});
        collapseToIdle();
    }
};

// Runs xdotool with the arguments, letting events through while it works.
bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(5000)) return false;
    eventually([&] { return tool.state() == QProcess::NotRunning; }, 15000);
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Counts the drag moves the program's windows are told of; each one is answered to the source.
class DragMoves : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragMove) ++count;
        return false;
    }
};

QStringList moveTo(QPointF point) {
    return {QStringLiteral("mousemove"), QString::number(std::lround(point.x())),
            QString::number(std::lround(point.y()))};
}

// A point of the ring: degrees counter-clockwise from the right, y up on screen.
QPointF onRing(QPointF centre, double degrees, double radius) {
    const double angle = degrees * std::numbers::pi / 180;
    return centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
}

struct DesktopTest : ::testing::Test {
    DesktopTest() : DesktopTest(QStringLiteral("{640, 400}")) {}
    // The orb at a stored centre, or at its home corner without one.
    explicit DesktopTest(const std::optional<QString>& centre) {
        if (!qEnvironmentVariableIsSet("KELVARA_ON_DESKTOP") ||
            QProcess::execute("xdotool", {"version"}) != 0)
            return;
        live = true;
        // The desktop runs a compositor when asked to (with-desktop.sh): the orb is made once it
        // is there, so that the orb draws for it from the start.
        composited = qEnvironmentVariableIsSet("KELVARA_DESKTOP_COMPOSITED");
        compositorReady =
            eventually([&] { return WindowSystem::current().isCompositing() == composited; }, 15000);
        defaults->set(UserSettings::orbOnboarded.key(), true);
        if (centre) defaults->set(UserSettings::orbCenter.key(), *centre);
        std::vector<Slot> slots(6);
        const ImageFormat formats[] = {ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp,
                                       ImageFormat::tiff, ImageFormat::gif, ImageFormat::pdf};
        for (int k = 0; k < 6; ++k)
            slots[k].format = formats[k];
        Slots::save(slots);
        orb.arguments = {QStringLiteral("kelvara")};
        orb.show();
        eventually(
            [&] { return orb.qaPanel()->windowHandle() && orb.qaPanel()->windowHandle()->isExposed(); });
        home = QRectF(orb.qaPanel()->geometry()).center();
    }
    ~DesktopTest() override {
        if (source.state() != QProcess::NotRunning) {
            source.kill();
            source.waitForFinished(3000);
        }
    }
    void SetUp() override {
        if (!live) GTEST_SKIP() << "needs a desktop of its own and xdotool (with-desktop.sh)";
        ASSERT_TRUE(compositorReady) << (composited ? "no compositor came up" : "a compositor runs");
    }

    // The drag source window at (40, 40), 200 × 150, holding the files.
    void startSource(const QStringList& files) {
        source.start(QCoreApplication::applicationDirPath() + QStringLiteral("/session_tool"),
                     QStringList{"drag", "40", "40", "200", "150"} + files);
        ASSERT_TRUE(source.waitForStarted(5000));
        ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^drag source$"}));
    }
    // Presses on the source and, once the drag follows the pointer, carries it into the disc.
    void dragIntoTheOrb() {
        ASSERT_TRUE(xdotool(moveTo({140, 115}) + QStringList{"mousedown", "1"} + moveTo({150, 125})));
        ASSERT_TRUE(eventually([&] { return sourceLines().contains(QStringLiteral("dragging")); }, 15000));
        ASSERT_TRUE(xdotool(moveTo({400, 300}) + moveTo(home + QPointF(2, 2))));
    }
    // Carries a BMP from the source straight across the disc at 200 points a second, from <reach>
    // points out on the far side to the petal at <degrees>, without resting, and drops it there.
    void crossTheDiscOntoAPetal(double degrees, double reach = 150) {
        // A BMP: no petal only copies it, so every petal takes the drop.
        const QString photo = folder.filePath("one.bmp");
        Fixtures::image(photo, 320, 240);
        orb.runs.clear();
        said.clear();
        startSource({photo});
        ASSERT_TRUE(xdotool(moveTo({140, 115}) + QStringList{"mousedown", "1"} + moveTo({150, 125})));
        ASSERT_TRUE(eventually([&] { return sourceLines().contains(QStringLiteral("dragging")); }, 15000));
        // 5 points every 25 ms.
        const QPointF start = onRing(home, degrees + 180, reach);
        const QPointF end = onRing(home, degrees, 80);
        QStringList steps = moveTo(start);
        const int count = static_cast<int>(std::hypot(end.x() - start.x(), end.y() - start.y()) / 5);
        for (int k = 1; k <= count; ++k)
            steps += moveTo(start + (end - start) * (double(k) / count)) + QStringList{"sleep", "0.025"};
        ASSERT_TRUE(xdotool(steps));
        EXPECT_TRUE(eventually([&] { return model().hoveredSlot().has_value(); }));
        const std::optional<int> hovered = model().hoveredSlot();
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        ASSERT_TRUE(eventually([&] { return !orb.runs.empty(); }));
        EXPECT_EQ(orb.runs[0].slot, hovered);
        EXPECT_EQ(sourceSays(), "copy");
        ASSERT_TRUE(eventually([&] {
            return model().phase().kind() == OrbPhase::Kind::idle && orb.qaPanel()->width() == 112;
        }));
    }
    // Waits until the panel takes the pointer at a screen point: without a compositor it is
    // shaped to what it draws, and a petal still fading in is not drawn yet.
    bool panelTakes(QPointF point) {
        return eventually([&] {
            OrbPanel* panel = orb.qaPanel();
            const std::optional<QRegion> shape = panel->windowSide().shape();
            return !shape || shape->contains(point.toPoint() - panel->geometry().topLeft());
        });
    }
    QStringList sourceLines() {
        said += source.readAllStandardOutput();
        return QString::fromUtf8(said).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The action the drag ended with: the source's last line.
    std::string sourceSays() {
        eventually([&] { return source.state() == QProcess::NotRunning; });
        const QStringList lines = sourceLines();
        return lines.isEmpty() ? std::string() : lines.back().toStdString();
    }
    OrbModel& model() { return orb.model(); }

    bool live = false;
    bool composited = false;
    bool compositorReady = false;
    QTemporaryDir folder;
    ScopedDefaults defaults;
    FakeSounds sounds;
    FakeWorkspace workspace;
    LiveOrb orb;
    QProcess source;
    QByteArray said;
    QPointF home;
};

struct HomeCornerDesktopTest : DesktopTest {
    HomeCornerDesktopTest() : DesktopTest(std::nullopt) {}
};

} // namespace

TEST_F(DesktopTest, photosDraggedFromAnotherProgramAreDroppedOnAPetal) {
    const QStringList photos{folder.filePath("one.jpg"), folder.filePath("two.jpg")};
    for (const QString& photo : photos)
        Fixtures::image(photo, 320, 240);
    startSource(photos);
    dragIntoTheOrb();
    ASSERT_TRUE(eventually([&] {
        return model().phase().kind() == OrbPhase::Kind::dragging && model().expanded();
    })) << int(model().phase().kind())
        << model().expanded();
    // The full ring's panel, grown for the label under it.
    EXPECT_EQ(QRectF(orb.qaPanel()->geometry()).center(), home);
    EXPECT_GE(orb.qaPanel()->width(), 346);

    // The PNG petal: 0° to 60°, once it is drawn.
    ASSERT_TRUE(panelTakes(onRing(home, 25, 70)) && panelTakes(onRing(home, 30, 75)));
    ASSERT_TRUE(
        xdotool(moveTo(onRing(home, 25, 70)) + QStringList{"sleep", "0.1"} + moveTo(onRing(home, 30, 75))));
    EXPECT_TRUE(eventually([&] { return model().hoveredSlot() == 1; }));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(eventually([&] { return !orb.runs.empty(); }));
    EXPECT_EQ(orb.runs[0].slot, 1);
    EXPECT_EQ(orb.runs[0].mode, PageMode::separate);
    ASSERT_EQ(orb.runs[0].files.size(), 2u);
    EXPECT_EQ(orb.runs[0].files[1].path, photos[1]);
    // Copied, never moved: the source keeps its files.
    EXPECT_EQ(sourceSays(), "copy");
    EXPECT_TRUE(QFile::exists(photos[0]) && QFile::exists(photos[1]));
}

// A hand moves a few pixels at a time: from the disc across the gap onto a petal, the drag stays
// with the orb, where no compositor runs and the panel exists only where it draws, and where one
// does (orb_desktop_tests.composited).
TEST_F(DesktopTest, aSlowDragCrossesTheGapOntoAPetal) {
    const QString photo = folder.filePath("one.jpg");
    Fixtures::image(photo, 320, 240);
    startSource({photo});
    dragIntoTheOrb();
    ASSERT_TRUE(
        eventually([&] { return model().phase().kind() == OrbPhase::Kind::dragging && model().expanded(); }));
    ASSERT_TRUE(panelTakes(onRing(home, 30, 75)));
    QStringList steps;
    for (double radius = 4; radius <= 75; radius += 3)
        steps += moveTo(onRing(home, 30, radius)) + QStringList{"sleep", "0.04"};
    ASSERT_TRUE(xdotool(steps));
    EXPECT_TRUE(eventually([&] { return model().hoveredSlot() == 1; }));
    EXPECT_TRUE(model().expanded());
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(eventually([&] { return !orb.runs.empty(); }));
    EXPECT_EQ(orb.runs[0].slot, 1);
    EXPECT_EQ(sourceSays(), "copy");
}

// A hand carries the files straight across the disc onto a petal at 200 pixels a second, without
// resting on the disc: the ring opens under the moving pointer and the drop lands on the petal,
// from below and from the side, where no compositor runs and where one does.
TEST_F(DesktopTest, aDragStraightAcrossTheDiscLandsOnAPetal) {
    for (const auto& [from, degrees] : {std::pair{"below", 100.0}, std::pair{"the side", 30.0}}) {
        SCOPED_TRACE(from);
        crossTheDiscOntoAPetal(degrees);
    }
}

// At the orb's home corner, near the screen's top right, the ring fans out down and to the left,
// away from the edges: the files cross the disc from the corner's side onto a petal.
TEST_F(HomeCornerDesktopTest, aDragStraightAcrossTheDiscLandsOnAPetal) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_GT(home.x(), screen.center().x());
    ASSERT_LT(home.y(), screen.center().y());
    crossTheDiscOntoAPetal(225, 120);
}

// Without a compositor a window that grows shows black where it is not drawn yet: the frames on
// screen while the ring opens under a drag never show a black area, on either desktop.
TEST_F(DesktopTest, theRingOpensWithoutABlackFrame) {
    ASSERT_TRUE(ScreenFrames::paintDesktop(0x5a7896));
    // A plain picture, so that the disc's thumbnail holds no black either.
    const QString photo = folder.filePath("plain.bmp");
    QImage plain(320, 240, QImage::Format_RGB32);
    plain.fill(QColor(200, 130, 70));
    ASSERT_TRUE(plain.save(photo));
    startSource({photo});
    ScreenFrames frames(home.toPoint(), 300);
    dragIntoTheOrb();
    ASSERT_TRUE(eventually([&] { return model().expanded(); }));
    ASSERT_TRUE(panelTakes(onRing(home, 30, 75)));
    // Twenty more looks once the petal is drawn.
    const int drawn = frames.frames();
    ASSERT_TRUE(eventually([&] { return frames.frames() >= drawn + 20; }, 15000));
    frames.stop();
    if (frames.blackFrames() > 0)
        frames.worst().save(QCoreApplication::applicationDirPath() + QStringLiteral("/../ring-black-frame.png"));
    EXPECT_EQ(frames.blackFrames(), 0) << "of " << frames.frames() << " frames grabbed";
    EXPECT_GT(frames.frames(), 10);
    ASSERT_TRUE(xdotool(moveTo(onRing(home, 30, 75)) + QStringList{"mouseup", "1"}));
    EXPECT_TRUE(eventually([&] { return !orb.runs.empty(); }));
}

TEST_F(DesktopTest, aRefusedDragReleasedOverTheOrbShowsTheFixRequest) {
    const QString video = folder.filePath("clip.mp4");
    Fixtures::bytes(video, QByteArray(64, '\0'));
    startSource({video});
    dragIntoTheOrb();
    ASSERT_TRUE(eventually([&] { return model().phase().isRefused(); }));
    EXPECT_TRUE(model().request().has_value());
    // The source hears of the refusal in the answer to its next move: when the check ends after
    // the pointer stopped, a hand's small move tells it before the release.
    DragMoves moves;
    qApp->installEventFilter(&moves);
    ASSERT_TRUE(xdotool(moveTo(home + QPointF(4, 4))));
    ASSERT_TRUE(eventually([&] { return moves.count > 0; }, 15000));
    qApp->removeEventFilter(&moves);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(eventually([&] { return model().requestShown(); }));
    EXPECT_EQ(sourceSays(), "none");
    // A click on the panel dismisses it. Without a compositor the panel is shaped to what it
    // draws, and a press where it is not drawn yet (the label still fading in) goes to the
    // desktop: click on the disc once the shape holds it.
    const QPoint disc = home.toPoint();
    ASSERT_TRUE(panelTakes(disc));
    ASSERT_TRUE(xdotool(moveTo(disc) + QStringList{"click", "1"}));
    EXPECT_TRUE(eventually([&] { return model().phase().kind() == OrbPhase::Kind::idle; }))
        << "panel " << ::testing::PrintToString(orb.qaPanel()->geometry()) << ", shape "
        << ::testing::PrintToString(orb.qaPanel()->windowSide().shape().value_or(QRegion()).boundingRect()) << ", active "
        << orb.qaPanel()->isActiveWindow();
}

// Files opened with the program wait on the open ring, the panel taking the keyboard; a press on
// the desktop, which belongs to no window of the program, or Escape closes it.
TEST_F(DesktopTest, aPressElsewhereEndsTheChoice) {
    const QString photo = folder.filePath("one.png");
    Fixtures::image(photo, 64, 64);
    orb.present({photo}, std::nullopt);
    ASSERT_TRUE(eventually([&] { return model().expanded(); }));
    // A press inside the panel, on empty space, is the panel's own: no press elsewhere.
    ASSERT_TRUE(xdotool(moveTo(home + QPointF(30, 160)) + QStringList{"click", "1"}));
    ASSERT_TRUE(eventually([&] { return model().phase().kind() == OrbPhase::Kind::idle; }));

    orb.present({photo}, std::nullopt);
    ASSERT_TRUE(eventually([&] { return model().expanded(); }));
    ASSERT_TRUE(xdotool(moveTo({60, 740}) + QStringList{"click", "1"}));
    EXPECT_TRUE(eventually([&] { return model().phase().kind() == OrbPhase::Kind::idle; }));

    // Escape, the panel having taken the keyboard.
    orb.present({photo}, std::nullopt);
    ASSERT_TRUE(eventually([&] { return model().expanded() && orb.qaPanel()->isActiveWindow(); }));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(eventually([&] { return model().phase().kind() == OrbPhase::Kind::idle; }));

    // A wheel step elsewhere is no press.
    orb.present({photo}, std::nullopt);
    ASSERT_TRUE(eventually([&] { return model().expanded(); }));
    ASSERT_TRUE(xdotool(moveTo({60, 740}) + QStringList{"click", "5"}));
    QThread::msleep(300);
    eventually([] { return false; }, 300);
    EXPECT_EQ(model().phase().kind(), OrbPhase::Kind::picking);
}
