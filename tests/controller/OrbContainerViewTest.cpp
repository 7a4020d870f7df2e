// The container view: pointer offsets, what each mouse event and each stage of a file drag
// reports, and the panel's input region and mask.

#include "controller/OrbContainerView.h"
#include "TestSupport.h"
#include "controller/OrbController.h"
#include "controller/OrbPanel.h"
#include "doubles/FakeWindowSystem.h"
#include "doubles/VirtualAnimationClock.h"
#include "doubles/VirtualScheduler.h"
#include "platform/UserSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

using namespace std::chrono_literals;

namespace {

using Calls = std::vector<std::string>;

std::string text(QSizeF offset) {
    return QStringLiteral("(%1, %2)").arg(offset.width()).arg(offset.height()).toStdString();
}

// The real controller shows the panel and still moves and lights the orb; the test stands in
// for its flows: it writes down, in order, every report of the view that starts one, and answers
// drags and drops as told, setting the phase the flows would.
struct ContainerTest : ::testing::Test {
    ContainerTest() {
        screens.setScreen(QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1048));
        defaults->set(UserSettings::orbOnboarded.key(), true);
        orb.arguments = {QStringLiteral("kelvara")};
        orb.show();
        using View = OrbContainerView;
        detach(&View::dragEntered, &View::dragExited, &View::dragEnded, &View::dropped, &View::pointerMoved,
               &View::pressed, &View::clicked, &View::orbClicked, &View::refusalHovered,
               &View::refusalClicked, &View::menuRequested);
        record();
    }

    template <typename... Signals> void detach(Signals... signal) {
        (QObject::disconnect(&view(), signal, &orb, nullptr), ...);
    }

    void record() {
        using View = OrbContainerView;
        const auto note = [this](std::string line) { calls.push_back(std::move(line)); };
        QObject::connect(&view(), &View::dragEntered, &receiver,
                         [this, note](const QStringList& paths, bool* taken) {
                             note("dragEntered " + std::to_string(paths.size()));
                             orb.model().setPhase(takesDrags ? OrbPhase::dragging()
                                                             : OrbPhase::refused(QStringLiteral("no")));
                             *taken = takesDrags;
                         });
        QObject::connect(&view(), &View::dropped, &receiver, [this, note](bool* taken) {
            note("dropped");
            *taken = takesDrops;
        });
        QObject::connect(&view(), &View::dragExited, &receiver, [note] { note("dragExited"); });
        QObject::connect(&view(), &View::dragEnded, &receiver, [note] { note("dragEnded"); });
        QObject::connect(&view(), &View::pressed, &receiver, [note] { note("pressed"); });
        QObject::connect(&view(), &View::orbClicked, &receiver, [note] { note("orbClicked"); });
        QObject::connect(&view(), &View::menuRequested, &receiver, [note] { note("menuRequested"); });
        const auto at = [note](std::string name) {
            return [note, name](QSizeF o) { note(name + " " + text(o)); };
        };
        QObject::connect(&view(), &View::pointerMoved, &receiver, at("pointerMoved"));
        QObject::connect(&view(), &View::clicked, &receiver, at("clicked"));
        QObject::connect(&view(), &View::refusalHovered, &receiver, at("refusalHovered"));
        QObject::connect(&view(), &View::refusalClicked, &receiver, at("refusalClicked"));
    }

    OrbPanel& panel() { return *orb.qaPanel(); }
    OrbContainerView& view() { return *panel().contentView(); }
    QPointF centre() { return QRectF(panel().geometry()).center(); }
    // The point of the view at an offset from its centre: a shown label may have grown the panel.
    QPointF fromCentre(double dx, double dy) {
        return QPointF(view().width() / 2.0 + dx, view().height() / 2.0 + dy);
    }

    void mouse(QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons,
               std::optional<QPointF> global = std::nullopt) {
        QMouseEvent event(type, local, global.value_or(QPointF(panel().pos()) + local), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view(), &event);
    }
    void press(QPointF local, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, local, button, button);
    }
    // Moves with the left button held to a screen point.
    void dragTo(QPointF global) {
        mouse(QEvent::MouseMove, global - QPointF(panel().pos()), Qt::NoButton, Qt::LeftButton, global);
    }
    void hover(QPointF local) { mouse(QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton); }
    void release(QPointF global) {
        mouse(QEvent::MouseButtonRelease, global - QPointF(panel().pos()), Qt::LeftButton, Qt::NoButton,
              global);
    }

    ScopedDefaults defaults;
    FakeWindowSystem screens;
    VirtualScheduler clock;
    VirtualAnimationClock animations;
    OrbController orb;
    // What the stand-in answers when files are dragged in and dropped, and the reports it heard.
    bool takesDrags = true;
    bool takesDrops = true;
    Calls calls;
    QObject receiver;
};

// Dragged files: a PNG and a text file in a folder of the test's own.
struct DraggedFiles {
    DraggedFiles() {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(png);
        QFile note(text);
        note.open(QIODevice::WriteOnly);
        note.write("hello");
    }
    QMimeData* mime() const {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(text),
                       QUrl(QStringLiteral("https://example.com/c.png"))});
        return data;
    }
    QTemporaryDir folder;
    QString png = folder.filePath(QStringLiteral("a.png"));
    QString text = folder.filePath(QStringLiteral("notes.txt"));
};

} // namespace

TEST_F(ContainerTest, offsetsAreMeasuredFromTheCentreWithYDown) {
    const std::pair<QPointF, QSizeF> cases[] = {
        {QPointF(56, 56), QSizeF(0, 0)},
        {QPointF(0, 0), QSizeF(-56, -56)},
        {QPointF(112, 20), QSizeF(56, -36)},
        {QPointF(100.5, 80.25), QSizeF(44.5, 24.25)},
    };
    for (const auto& [point, offset] : cases)
        EXPECT_EQ(view().offset(point), offset);
    panel().setGeometry(100, 100, 300, 300);
    EXPECT_EQ(view().size(), QSize(300, 300));
    EXPECT_EQ(view().offset(QPointF(150, 0)), QSizeF(0, -150));
}

// During a drag the offset comes from the pointer on screen, not from where the event says.
TEST_F(ContainerTest, dragOffsetsFollowThePointerOnScreen) {
    screens.setPointer(centre() + QPointF(10, -20));
    EXPECT_EQ(view().dragOffset(QPointF(0, 0)), QSizeF(10, -20));
    screens.pointerState.reset();
    EXPECT_EQ(view().dragOffset(QPointF(66, 36)), QSizeF(10, -20));
}

TEST_F(ContainerTest, onlyLocalFilesAreTakenFromADrag) {
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("file:///tmp/a.png")), QUrl(QStringLiteral("http://example.com/b.png")),
                  QUrl(QStringLiteral("file://server/share/c.png")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/d e#.pdf")),
                  QUrl(QStringLiteral("sftp://host/f.png"))});
    EXPECT_EQ(OrbContainerView::filePaths(&data), (QStringList{"/tmp/a.png", "/tmp/d e#.pdf"}));
    QMimeData words;
    words.setText(QStringLiteral("/tmp/a.png"));
    EXPECT_TRUE(OrbContainerView::filePaths(&words).isEmpty());
    EXPECT_TRUE(OrbContainerView::filePaths(nullptr).isEmpty());
}

// A press on the closed disc that travels under 3 points is a click; from 3 points on it moves
// the orb with the pointer and saves where it was left, and no click follows.
TEST_F(ContainerTest, pressingTheDiscClicksOrMovesTheOrb) {
    const QPoint origin = panel().pos();
    const QPointF start = centre();
    press(QPointF(56, 56));
    dragTo(start + QPointF(2, 2));
    EXPECT_EQ(panel().pos(), origin);
    release(start + QPointF(2, 2));
    EXPECT_EQ(calls, Calls({"pressed", "orbClicked"}));
    EXPECT_FALSE(defaults->contains(UserSettings::orbCenter.key()));

    calls.clear();
    press(QPointF(56, 56));
    dragTo(start + QPointF(3, 0));
    EXPECT_EQ(panel().pos(), origin + QPoint(3, 0));
    // Once moving, every step moves, however small.
    dragTo(start + QPointF(1, 0));
    EXPECT_EQ(panel().pos(), origin + QPoint(1, 0));
    dragTo(start + QPointF(-200.4, 300.6));
    EXPECT_EQ(panel().pos(), origin + QPoint(-200, 301));
    release(start + QPointF(-200.4, 300.6));
    EXPECT_EQ(calls, Calls{"pressed"});
    EXPECT_EQ(defaults->string(UserSettings::orbCenter.key()), OrbController::pointText(centre()));
}

// Off the disc (beyond 36 points), or while the ring is open, a press starts nothing; while
// files wait for a choice or a refusal shows, it goes to those.
TEST_F(ContainerTest, pressesElsewhereAndInOtherPhases) {
    const QPoint origin = panel().pos();
    press(QPointF(56 + 37, 56));
    dragTo(centre() + QPointF(50, 50));
    release(centre() + QPointF(50, 50));
    EXPECT_EQ(panel().pos(), origin);
    EXPECT_EQ(calls, Calls{"pressed"});

    calls.clear();
    orb.model().setExpanded(true);
    const QPoint open = panel().pos();
    press(fromCentre(0, 0));
    dragTo(centre() + QPointF(50, 50));
    release(centre() + QPointF(50, 50));
    EXPECT_EQ(panel().pos(), open);
    EXPECT_EQ(calls, Calls{"pressed"});

    calls.clear();
    orb.model().setPhase(OrbPhase::picking());
    press(fromCentre(24, -36));
    orb.model().setPhase(OrbPhase::refused(QStringLiteral("no")));
    press(fromCentre(-46, 44));
    EXPECT_EQ(calls, Calls({"pressed", "clicked (24, -36)", "pressed", "refusalClicked (-46, 44)"}));
}

TEST_F(ContainerTest, rightClicksOpenTheOrbMenuUnlessFilesAreOverTheOrb) {
    QSignalSpy menus(&view(), &OrbContainerView::menuRequested);
    press(QPointF(56, 56), Qt::RightButton);
    EXPECT_EQ(calls, Calls({"pressed", "menuRequested"}));
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0][0].toPoint(), panel().pos() + QPoint(56, 56));
    for (const OrbPhase& phase : {OrbPhase::dragging(), OrbPhase::picking()}) {
        calls.clear();
        orb.model().setPhase(phase);
        press(QPointF(56, 56), Qt::RightButton);
        EXPECT_EQ(calls, Calls{"pressed"});
    }
    EXPECT_EQ(menus.size(), 1);
}

// Moves without a button: to the petals while picking, to the refusal while refused, else they
// light the disc while the pointer is on it; leaving the panel puts the light out.
TEST_F(ContainerTest, pointerMovesByPhase) {
    hover(QPointF(60, 50));
    EXPECT_TRUE(orb.model().orbHover());
    hover(QPointF(100, 100));
    EXPECT_FALSE(orb.model().orbHover());
    hover(QPointF(60, 50));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view(), &leave);
    EXPECT_FALSE(orb.model().orbHover());

    orb.model().setPhase(OrbPhase::picking());
    hover(fromCentre(-46, -36));
    orb.model().setPhase(OrbPhase::refused(QStringLiteral("no")));
    hover(fromCentre(4, 0));
    EXPECT_EQ(calls, Calls({"pointerMoved (-46, -36)", "refusalHovered (4, 0)"}));
}

// The view takes no action of its own: with nothing connected a press neither moves the orb nor
// lights it, and a drag is not taken.
TEST_F(ContainerTest, withNothingConnectedTheViewDoesNothing) {
    QObject::disconnect(&view(), nullptr, nullptr, nullptr);
    const QPoint origin = panel().pos();
    press(QPointF(56, 56));
    dragTo(centre() + QPointF(40, 0));
    release(centre() + QPointF(40, 0));
    hover(QPointF(56, 56));
    DraggedFiles files;
    std::unique_ptr<QMimeData> data(files.mime());
    const QPlatformDragQtResponse answer = QWindowSystemInterface::handleDrag(
        panel().windowHandle(), data.get(), QPoint(56, 56), Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(answer.isAccepted());
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(orb.model().orbHover());
    EXPECT_EQ(panel().pos(), origin);
}

// A drag that is taken: the expanded files and the raw paths are reported, the pointer follows,
// and the source is told copy; dropping gives the pointer first, then the drop, then the drag's
// end.
TEST_F(ContainerTest, aDragThatIsTaken) {
    DraggedFiles files;
    std::unique_ptr<QMimeData> data(files.mime());
    QWindow* window = panel().windowHandle();
    QSignalSpy entered(&view(), &OrbContainerView::dragEntered);
    screens.setPointer(centre() + QPointF(5, 6));
    QPlatformDragQtResponse answer = QWindowSystemInterface::handleDrag(
        window, data.get(), QPoint(61, 62), Qt::CopyAction | Qt::MoveAction, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(answer.isAccepted());
    EXPECT_EQ(answer.acceptedAction(), Qt::CopyAction);
    ASSERT_EQ(entered.size(), 1);
    EXPECT_EQ(entered[0][0].toStringList(), QStringList({files.png, files.text}));
    EXPECT_EQ(calls, Calls({"dragEntered 2", "pointerMoved (5, 6)"}));

    calls.clear();
    screens.setPointer(centre() + QPointF(-30, 40));
    answer = QWindowSystemInterface::handleDrag(
        window, data.get(), QPoint(26, 96), Qt::CopyAction | Qt::MoveAction, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(answer.acceptedAction(), Qt::CopyAction);
    EXPECT_EQ(calls, Calls{"pointerMoved (-30, 40)"});

    calls.clear();
    const QPlatformDropQtResponse dropped = QWindowSystemInterface::handleDrop(
        window, data.get(), QPoint(26, 96), Qt::CopyAction | Qt::MoveAction, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_EQ(dropped.acceptedAction(), Qt::CopyAction);
    EXPECT_EQ(calls, Calls({"pointerMoved (-30, 40)", "dropped", "dragEnded"}));
}

// A refused drag gets no operation and is offered again on every move until it leaves; a drop
// that is not taken is refused too.
TEST_F(ContainerTest, aDragThatIsRefused) {
    takesDrags = false;
    takesDrops = false;
    DraggedFiles files;
    std::unique_ptr<QMimeData> data(files.mime());
    QWindow* window = panel().windowHandle();
    screens.setPointer(centre());
    QPlatformDragQtResponse answer = QWindowSystemInterface::handleDrag(
        window, data.get(), QPoint(56, 56), Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(answer.isAccepted());
    answer = QWindowSystemInterface::handleDrag(window, data.get(), QPoint(57, 56), Qt::CopyAction,
                                                Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(answer.isAccepted());
    EXPECT_EQ(calls, Calls({"dragEntered 2", "dragEntered 2"}));

    calls.clear();
    const QPlatformDropQtResponse dropped = QWindowSystemInterface::handleDrop(
        window, data.get(), QPoint(57, 56), Qt::CopyAction, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(dropped.isAccepted());
    EXPECT_EQ(calls, Calls({"pointerMoved (0, 0)", "dropped", "dragEnded"}));
}

// Dragged data that counts how often its list of files is fetched: on a desktop each fetch is a
// transfer from the source, a long one for thousands of files.
class CountingMimeData : public QMimeData {
public:
    mutable int fetched = 0;

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        if (type == QLatin1String("text/uri-list")) ++fetched;
        return QMimeData::retrieveData(type, as);
    }
};

// A drag's files are read from it once while it stays over the orb, however often a refused drag
// is offered again as it moves; a new entry reads the new drag's own.
TEST_F(ContainerTest, aDragsFilesAreReadOncePerEntry) {
    takesDrags = false;
    DraggedFiles files;
    QWindow* window = panel().windowHandle();
    screens.setPointer(centre());
    CountingMimeData first;
    first.setUrls({QUrl::fromLocalFile(files.png), QUrl::fromLocalFile(files.text)});
    QSignalSpy entered(&view(), &OrbContainerView::dragEntered);
    for (int move = 0; move < 6; ++move)
        QWindowSystemInterface::handleDrag(window, &first, QPoint(50 + move, 56), Qt::CopyAction,
                                           Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(first.fetched, 1);
    ASSERT_EQ(entered.size(), 6);
    for (const QList<QVariant>& offer : entered)
        EXPECT_EQ(offer[0].toStringList(), QStringList({files.png, files.text}));
    QWindowSystemInterface::handleDrag(window, nullptr, QPoint(), Qt::CopyAction, Qt::NoButton,
                                       Qt::NoModifier);

    entered.clear();
    CountingMimeData second;
    second.setUrls({QUrl::fromLocalFile(files.text)});
    for (int move = 0; move < 3; ++move)
        QWindowSystemInterface::handleDrag(window, &second, QPoint(50 + move, 56), Qt::CopyAction,
                                           Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(second.fetched, 1);
    ASSERT_EQ(entered.size(), 3);
    EXPECT_EQ(entered.last()[0].toStringList(), QStringList({files.text}));
    // Dropped after moves: the drop reads nothing more either.
    QWindowSystemInterface::handleDrop(window, &second, QPoint(52, 56), Qt::CopyAction, Qt::NoButton,
                                       Qt::NoModifier);
    EXPECT_EQ(second.fetched, 1);
}

// A drag is only ever copied, or linked when the source offers no copy; never moved, so the
// source never deletes the originals.
TEST_F(ContainerTest, dragsAreNeverMoved) {
    DraggedFiles files;
    std::unique_ptr<QMimeData> data(files.mime());
    const std::pair<Qt::DropActions, Qt::DropAction> cases[] = {
        {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction},
        {Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
        {Qt::MoveAction, Qt::IgnoreAction},
    };
    for (const auto& [offered, answered] : cases) {
        const QPlatformDragQtResponse answer = QWindowSystemInterface::handleDrag(
            panel().windowHandle(), data.get(), QPoint(56, 56), offered, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(answer.isAccepted() ? answer.acceptedAction() : Qt::IgnoreAction, answered);
        QWindowSystemInterface::handleDrag(panel().windowHandle(), nullptr, QPoint(), offered, Qt::NoButton,
                                           Qt::NoModifier);
        orb.model().setPhase(OrbPhase::idle());
    }
}

// Leaving with the pointer off the panel is only a leave; leaving with it still over the panel
// is the drag ending there (released or cancelled).
TEST_F(ContainerTest, leavingADrag) {
    DraggedFiles files;
    std::unique_ptr<QMimeData> data(files.mime());
    for (const bool inside : {false, true}) {
        calls.clear();
        screens.setPointer(centre());
        QWindowSystemInterface::handleDrag(panel().windowHandle(), data.get(), QPoint(56, 56), Qt::CopyAction,
                                           Qt::LeftButton, Qt::NoModifier);
        screens.setPointer(inside ? centre() + QPointF(50, 50) : centre() + QPointF(60, 0));
        QWindowSystemInterface::handleDrag(panel().windowHandle(), nullptr, QPoint(), Qt::CopyAction,
                                           Qt::NoButton, Qt::NoModifier);
        const Calls expected = inside
                                   ? Calls{"dragEntered 2", "pointerMoved (0, 0)", "dragExited", "dragEnded"}
                                   : Calls{"dragEntered 2", "pointerMoved (0, 0)", "dragExited"};
        EXPECT_EQ(calls, expected);
        orb.model().setPhase(OrbPhase::idle());
    }
}

// A leave with the button still held over the panel is the pointer passing where the window did
// not take it that moment (the window growing, a gap): the drag goes on, and ends only once the
// button is let go over the panel, or leaves once the pointer is off it.
TEST_F(ContainerTest, aDragThatLeavesWithItsButtonHeldIsNotOver) {
    DraggedFiles files;
    std::unique_ptr<QMimeData> data(files.mime());
    struct Row {
        const char* then;
        QPointF at;
        bool held;
        Calls after;
    };
    const Row rows[] = {
        {"comes back", QPointF(50, 50), true, {"dragEntered 2", "pointerMoved (50, 50)"}},
        {"is let go over the panel", QPointF(50, 50), false, {"dragEnded"}},
        {"is carried off the panel", QPointF(90, 0), true, {"dragExited"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.then);
        calls.clear();
        screens.setPointer(centre());
        QWindowSystemInterface::handleDrag(panel().windowHandle(), data.get(), QPoint(56, 56), Qt::CopyAction,
                                           Qt::LeftButton, Qt::NoModifier);
        screens.pointerState = PointerState{centre() + QPointF(20, 20), true};
        QWindowSystemInterface::handleDrag(panel().windowHandle(), nullptr, QPoint(), Qt::CopyAction,
                                           Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(calls, (Calls{"dragEntered 2", "pointerMoved (0, 0)", "dragExited"}));
        calls.clear();
        screens.pointerState = PointerState{centre() + row.at, row.held};
        if (std::string(row.then) == "comes back")
            QWindowSystemInterface::handleDrag(panel().windowHandle(), data.get(), QPoint(56, 56),
                                               Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
        // The drag is looked at again a moment later; nothing more comes after what it found.
        EXPECT_TRUE(eventually([&] { return calls == row.after; }, 3000)) << ::testing::PrintToString(calls);
        eventually([] { return false; }, 200);
        EXPECT_EQ(calls, row.after);
        orb.model().setPhase(OrbPhase::idle());
        QWindowSystemInterface::handleDrag(panel().windowHandle(), nullptr, QPoint(), Qt::CopyAction,
                                           Qt::NoButton, Qt::NoModifier);
    }
}

// Without a compositor the panel growing for the ring shows nothing until the window manager has
// given the window that size: drawn before, the orb would show off its centre and the rest of the
// window black. An open ring under a drag keeps its shape meanwhile, so the pointer stays on the
// orb.
TEST_F(ContainerTest, withoutACompositorTheGrowingRingShowsOnceItIsOnScreen) {
    FakePanelWindow& side = *screens.lastPanel;
    screens.compositing = false;
    orb.model().setPhase(OrbPhase::idle());
    ASSERT_TRUE(side.bounds && !side.bounds->isEmpty());

    orb.model().setPhase(OrbPhase::dragging());
    side.sizedOnScreen = false;
    panel().setGeometry(QRect(panel().pos(), QSize(346, 346)));
    ASSERT_TRUE(side.bounds);
    EXPECT_TRUE(side.bounds->isEmpty());
    EXPECT_FALSE(panel().updatesEnabled());
    side.arriveOnScreen();
    EXPECT_TRUE(panel().updatesEnabled());
    orb.model().setPhase(OrbPhase::dragging());
    ASSERT_TRUE(side.bounds);
    EXPECT_TRUE(side.bounds->contains(QPoint(173, 173)));

    orb.model().setPhase(OrbPhase::dragging());
    orb.model().setExpanded(true);
    const std::optional<QRegion> open = side.bounds;
    side.sizedOnScreen = false;
    panel().setGeometry(QRect(panel().pos(), QSize(376, 376)));
    EXPECT_EQ(side.bounds, open);
    side.arriveOnScreen();
    orb.model().setPhase(OrbPhase::dragging());
}

// The panel takes input on the disc and the shown labels only, except while files are over it,
// wait for a choice or a refusal shows; so its transparent parts never block the windows below.
TEST_F(ContainerTest, inputRegionFollowsThePhase) {
    FakePanelWindow& side = *screens.lastPanel;
    ASSERT_TRUE(side.input);
    EXPECT_TRUE(side.input->contains(QPoint(56, 56)));
    EXPECT_TRUE(side.input->contains(QPoint(56 + 34, 56)));
    EXPECT_FALSE(side.input->contains(QPoint(56 + 40, 56)));
    EXPECT_FALSE(side.input->contains(QPoint(2, 2)));

    for (const OrbPhase& phase : {OrbPhase::dragging(), OrbPhase::picking(),
                                  OrbPhase::refused(QStringLiteral("That file can't be used"))}) {
        orb.model().setPhase(phase);
        EXPECT_EQ(side.input, std::nullopt);
    }

    orb.model().setPhase(OrbPhase::idle());
    panel().setGeometry(QRect(panel().pos(), QSize(440, 440)));
    orb.model().setHintOffset(QSizeF(0, 58));
    orb.model().setNotice(QStringLiteral("A notice of some length"));
    ASSERT_FALSE(orb.model().noticeRect().isEmpty());
    const QPointF label = orb.model().noticeRect().center() + QPointF(220, 220);
    ASSERT_TRUE(side.input);
    EXPECT_TRUE(side.input->contains(label.toPoint()));
    EXPECT_TRUE(side.input->contains(QPoint(220, 220)));
    EXPECT_FALSE(side.input->contains(QPoint(10, 10)));
}

// Without a compositor the panel is shaped to what the orb paints at least half opaque: the disc
// without its shadow when collapsed, and a label once it has faded in.
TEST_F(ContainerTest, withoutACompositorThePanelIsShapedToThePaintedOrb) {
    FakePanelWindow& side = *screens.lastPanel;
    EXPECT_EQ(side.bounds, std::nullopt);
    screens.compositing = false;
    panel().setGeometry(QRect(panel().pos(), QSize(440, 440)));
    ASSERT_TRUE(side.bounds);
    const QRegion disc = *side.bounds;
    EXPECT_TRUE(disc.contains(QPoint(220, 220)));
    EXPECT_TRUE(disc.contains(QPoint(220 + 27, 220)));
    EXPECT_FALSE(disc.contains(QPoint(220 + 36, 220)));
    EXPECT_FALSE(disc.contains(QPoint(5, 5)));

    orb.model().setHintOffset(QSizeF(0, 58));
    orb.model().setNotice(QStringLiteral("A notice of some length"));
    animations.advance(1000ms);
    // The offscreen platform paints nothing; a phase change shapes the panel at once.
    orb.model().setPhase(OrbPhase::idle());
    const QPointF label = orb.model().noticeRect().center() + QPointF(220, 220);
    ASSERT_TRUE(side.bounds);
    EXPECT_TRUE(side.bounds->contains(label.toPoint()));
    EXPECT_FALSE(side.bounds->contains(QPoint(5, 5)));

    screens.compositing = true;
    orb.model().setPhase(OrbPhase::idle());
    EXPECT_EQ(side.bounds, std::nullopt);
}
