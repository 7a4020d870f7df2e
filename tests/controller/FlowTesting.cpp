/*
 * Plays the user's part in tests of the orb: drags go in through Qt's window-system interface,
 * clicks as mouse events, while conversions, order windows and alerts are recorded for the test to
 * inspect. A drag starts with dragOver, which stores the payload that moveDrag and drop then hand
 * to the panel, and ends with drop or leave, which release it. The simulated pointer is set before
 * each drag event so that both tell the same story. Work timed on the test's clock runs through
 * settle, advance or eventually.
 */
#include "FlowTesting.h"

#include "Fixtures.h"
#include "QtPrinters.h"
#include "controller/OrbContainerView.h"
#include "engine/Slots.h"
#include "orb/OrbRootView.h"
#include "platform/Haptics.h"
#include "platform/UserSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>
#include <numbers>

QFuture<JobOutcome> FlowOrb::startConversion(const ImageConverter::JobRequest& request,
                                             ImageConverter::JobProgress progress) {
    // With the fake engine the job stays running until the test finishes the promise kept in
    // conversions. The promise is shared because a QPromise cannot be copied, and if its last
    // holder goes before it is finished, Qt cancels the future.
    if (!fakeEngine) return OrbController::startConversion(request, std::move(progress));
    auto promise = std::make_shared<QPromise<JobOutcome>>();
    promise->start();
    conversions.push_back({request, std::move(progress), promise});
    return promise->future();
}

void FlowOrb::showOrderWindow(const std::vector<SourceImage>& files, int pages, std::optional<qint64> limit,
                              OrderWindow::Merge merge) {
    // Recorded whether or not the real window opens, and before merge is moved away below, so that
    // the test keeps a usable callback.
    orders.push_back({files, pages, limit, merge});
    if (realOrderWindow) OrbController::showOrderWindow(files, pages, limit, std::move(merge));
}

// Answers without showing the alert: the first button whose text equals alertAnswer is taken,
// otherwise the default button, which is null if the alert has none.
QAbstractButton* FlowOrb::runAlert(QMessageBox& alert) {
    Alert shown{alert.text(), alert.informativeText(), {}, Qt::AutoText};
    for (QAbstractButton* button : alert.buttons())
        shown.buttons.append(button->text());
    // Qt creates this label only once informative text is set, so without it the recorded format
    // stays AutoText.
    if (const auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        shown.detailFormat = label->textFormat();
    alerts.push_back(shown);
    for (QAbstractButton* button : alert.buttons())
        if (button->text() == alertAnswer) return button;
    return alert.defaultButton();
}

FlowTest::FlowTest() {
    // The top 32 pixels are kept out of the usable area, so tests can tell the full screen from
    // its visible part. Settings and arguments are in place before show(), with the stored centre
    // in the middle of the screen: 1920 / 2 and 1080 / 2.
    screens.setScreen(QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1048));
    defaults->set(UserSettings::orbOnboarded.key(), true);
    defaults->set(UserSettings::orbCenter.key(), QStringLiteral("{960, 540}"));
    orb.arguments = {QStringLiteral("kelvara")};
    orb.show();
    // Reset last, so that a test counts only what happens after the orb is up.
    Haptics::resetCount();
}

FlowTest::~FlowTest() {
    // A drag still over the panel ends with the test.
    if (dragData && orb.qaPanel())
        QWindowSystemInterface::handleDrag(panel().windowHandle(), nullptr, QPoint(), Qt::CopyAction,
                                           Qt::NoButton, Qt::NoModifier);
}

QString FlowTest::image(const QString& name, int width, int height) {
    Fixtures::image(path(name), width, height);
    return path(name);
}

QString FlowTest::pdf(const QString& name, int pages, const QString& password) {
    // An owner password of its own: with none, an empty password would open the file.
    Fixtures::pdf(path(name), pages, 595, 842, password,
                  password.isEmpty() ? QString() : QStringLiteral("owner"));
    return path(name);
}

QString FlowTest::corrupt(const QString& name) {
    // A PNG signature and then nothing an image reader can use.
    Fixtures::bytes(path(name), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x'));
    return path(name);
}

QString FlowTest::text(const QString& name) {
    Fixtures::bytes(path(name), "just some words\n");
    return path(name);
}

QString FlowTest::subfolder(const QString& name) {
    QDir(folder.path()).mkpath(name);
    return path(name);
}

// The limits may be fewer than the formats: with three formats and one limit, only the first slot
// gets it and the others keep their default. Surplus limits are ignored.
void FlowTest::useSlots(const std::vector<ImageFormat>& formats,
                        const std::vector<std::optional<qint64>>& limits) {
    std::vector<Slot> slots(formats.size());
    for (std::size_t k = 0; k < formats.size(); ++k) {
        slots[k].format = formats[k];
        if (k < limits.size()) slots[k].limit = limits[k];
    }
    Slots::save(slots);
}

// Angles run counter-clockwise from the right. The sine is negated because y grows downwards on
// screen: 90 degrees at radius 100 gives about (0, -100), straight above the centre.
QSizeF FlowTest::polar(double degrees, double radius) {
    const double angle = degrees * std::numbers::pi / 180;
    return {radius * std::cos(angle), -radius * std::sin(angle)};
}

bool FlowTest::dragOver(const QStringList& paths, QSizeF offset) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return dragOver(data, offset);
}

// Takes ownership of data and drops any earlier payload. The result is the answer to the last move
// sent, so a refusal over the disc is not reported when an offset follows.
bool FlowTest::dragOver(QMimeData* data, QSizeF offset) {
    dragData.reset(data);
    // In over the disc, where even the collapsed panel is.
    const bool taken = moveDrag({0, 0});
    return offset.isNull() ? taken : moveDrag(offset);
}

// The offset is from the orb's centre in screen coordinates, while Qt wants a position inside the
// panel, hence the subtraction. With the centre at (960, 540) and the panel at (800, 400), an
// offset of (100, 0) becomes (260, 140). The panel's position is read afresh on each call, so it
// may move between steps.
bool FlowTest::moveDrag(QSizeF offset) {
    const QPointF at = centre() + QPointF(offset.width(), offset.height());
    screens.pointerState = PointerState{at, true};
    const QPlatformDragQtResponse answer = QWindowSystemInterface::handleDrag(
        panel().windowHandle(), dragData.get(), (at - QPointF(panel().pos())).toPoint(),
        Qt::CopyAction | Qt::MoveAction, Qt::LeftButton, Qt::NoModifier);
    return answer.isAccepted();
}

bool FlowTest::drop(QSizeF offset, Qt::DropAction* action) {
    const QPointF at = centre() + QPointF(offset.width(), offset.height());
    // The button is already up when a drop arrives, unlike during moveDrag.
    screens.pointerState = PointerState{at, false};
    const QPlatformDropQtResponse answer = QWindowSystemInterface::handleDrop(
        panel().windowHandle(), dragData.get(), (at - QPointF(panel().pos())).toPoint(),
        Qt::CopyAction | Qt::MoveAction, Qt::NoButton, Qt::NoModifier);
    // Released only after the handler has returned, since the panel reads the payload during the
    // call.
    dragData.reset();
    if (action) *action = answer.isAccepted() ? answer.acceptedAction() : Qt::IgnoreAction;
    return answer.isAccepted();
}

void FlowTest::leave(QSizeF pointerOffset) {
    screens.pointerState =
        PointerState{centre() + QPointF(pointerOffset.width(), pointerOffset.height()), false};
    // Null data tells Qt that the drag has left the window. The event carries no useful position,
    // so where the pointer went is known only from the state set above.
    QWindowSystemInterface::handleDrag(panel().windowHandle(), nullptr, QPoint(), Qt::CopyAction,
                                       Qt::NoButton, Qt::NoModifier);
    dragData.reset();
}

// Here the offset is from the middle of the panel, not from centre(). The events go straight to
// the content view and are handled before the call returns; the simulated pointer is left as it
// was.
void FlowTest::clickAt(QSizeF offset) {
    const QPointF local =
        QPointF(panel().width() / 2.0 + offset.width(), panel().height() / 2.0 + offset.height());
    const QPointF global = QPointF(panel().pos()) + local;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(panel().contentView(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(panel().contentView(), &release);
}

::testing::AssertionResult FlowTest::shownWhole(const QRectF& label) {
    // The shadow must fit in the panel, which would cut it off, but may run past the visible area;
    // only the label itself must lie wholly within one screen. With the centre at y 540, a label
    // whose top is at -520 lands at y 20, above the visible top of 32, and fails.
    const QRectF drawn = label.marginsAdded(HintLabel::shadowMargins()).translated(centre());
    const QRectF onScreen = label.translated(centre());
    if (label.isEmpty()) return ::testing::AssertionFailure() << "no label";
    if (!QRectF(panel().geometry()).contains(drawn))
        return ::testing::AssertionFailure()
               << "label and shadow " << ::testing::PrintToString(drawn) << " outside the panel "
               << ::testing::PrintToString(panel().geometry());
    for (const ScreenArea& screen : screens.screens())
        if (screen.visible.contains(onScreen)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "label " << ::testing::PrintToString(onScreen) << " off the visible area";
}

// Worked out from the model as it is now, so a hover change has to reach the model before this is
// called.
QRectF FlowTest::hintFrame() {
    const bool active = model().hoveredSlot().has_value() || model().cropHover();
    return OrbRootView::labelFrame(HintLabel(OrbRootView::hintText(model()), active), model().hintOffset(),
                                   model().labelArea());
}

void FlowTest::settle() {
    // Events go first, so that work they make due at once on the clock runs in the same call.
    // Events posted by that work wait for the next round.
    QCoreApplication::processEvents();
    clock.runDue();
}

void FlowTest::advance(std::chrono::milliseconds span) {
    clock.advance(span);
}

// Waits up to 20 seconds of real time, for work that finishes outside the test's clock, which is
// not advanced here. The condition is asked again at the end, so it must be repeatable without
// side effects.
bool FlowTest::eventually(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.runDue();
        QThread::msleep(2);
    }
    return condition();
}
