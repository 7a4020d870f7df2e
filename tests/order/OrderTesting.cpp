/*
 * Drives the order window for tests in two ways: mouse events sent straight to the grid's
 * viewport, and drag and drop events handed in through Qt's platform interface. GridDrag swaps the
 * grid's drag loop for its own, and the mouse moves then make the grid call it, so path, callback
 * and ending all play inside one synchronous call. Points are given in viewport coordinates and
 * turned into window coordinates just before they reach the platform interface. The drags need the
 * window's native handle, so the window has to be shown first.
 */
#include "OrderTesting.h"

#include "order/OrderWindow.h"
#include "order/PreviewPanel.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

namespace OrderTesting {

OrderView* openWindow(const std::vector<SourceImage>& files, OrderWindow::Merge merge, int pages,
                      std::optional<qint64> limit) {
    OrderWindow::show(files, pages, limit, std::move(merge));
    QWidget* window = OrderWindow::window;
    // Null when there is no window or it isn't exposed within Qt's default wait, so a test asserts
    // on the result before using it.
    if (!window || !QTest::qWaitForWindowExposed(window)) return nullptr;
    // The grid takes the keyboard one turn after the window shows.
    QCoreApplication::processEvents();
    return window->findChild<OrderView*>();
}

std::vector<SourceImage> loose(const QStringList& paths) {
    std::vector<SourceImage> sources;
    for (const QString& path : paths)
        sources.push_back({path, std::nullopt});
    return sources;
}

QStringList namesOf(const OrderSession& session) {
    QStringList names;
    for (const QString& path : session.paths())
        names.append(QFileInfo(path).fileName());
    return names;
}

bool waitForLoads(const OrderSession& session) {
    // Returns at once when nothing is loading; otherwise the event loop runs for up to 30 seconds,
    // which lets finished loads be delivered.
    return QTest::qWaitFor([&] { return session.pictures().loading().isEmpty(); }, 30000);
}

WindowCleanup::~WindowCleanup() {
    // Deleting null does nothing, so this also works after a test that opened only one of the two,
    // or neither.
    delete OrderWindow::window.data();
    delete PreviewPanel::existing();
    QCoreApplication::processEvents();
}

QPoint cardPoint(const OrderGridView& grid, int position, double across, double down) {
    const QRect card = grid.visualRect(grid.model()->index(position, 0));
    // Shares are cut to whole pixels: 0.5 of a card 101 wide is 50. A share of 1 lands one pixel
    // past the card, since QRect's right edge is left + width - 1.
    return card.topLeft() + QPoint(int(card.width() * across), int(card.height() * down));
}

QPoint cardCenter(const OrderGridView& grid, int position) {
    return cardPoint(grid, position, 0.5);
}

namespace {

QPoint inWindow(const OrderGridView& grid, QPoint point) {
    return grid.viewport()->mapTo(grid.window(), point);
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    // On a move the button is NoButton and only the held buttons tell that the left one is down,
    // which is why both are passed.
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

GridDrag::GridDrag(OrderGridView& grid)
    : grid(grid) {}

bool GridDrag::run(int pressed, const std::vector<QPoint>& path, Ending ending,
                   const std::function<void()>& whileOver) {
    accepted.clear();
    dropAccepted = false;
    started = false;
    last = QPoint();
    QWindow* window = grid.window()->windowHandle();
    // The lambda refers to locals of this call, so it has to be taken out of the grid again before
    // run returns.
    grid.setDragLoop([&](QDrag& drag) {
        started = true;
        // From here until it is cleared moveTo works, which is what lets whileOver move the drag
        // on.
        running = &drag;
        formats = drag.mimeData()->formats();
        if (!formats.isEmpty()) payload = drag.mimeData()->data(formats.front());
        picture = drag.pixmap();
        hotSpot = drag.hotSpot();
        for (const QPoint& point : path)
            accepted.push_back(moveTo(point));
        if (whileOver) whileOver();
        running = nullptr;
        const Qt::DropActions actions = drag.supportedActions();
        if (ending == Ending::leave) {
            // Null data is how the platform interface reports that a drag has left the window.
            QWindowSystemInterface::handleDrag(window, nullptr, QPoint(), actions, Qt::NoButton,
                                               Qt::NoModifier);
            return Qt::IgnoreAction;
        }
        // The drop lands at the last point moved to, even one the grid refused.
        dropAccepted = QWindowSystemInterface::handleDrop(window, drag.mimeData(), inWindow(grid, last),
                                                          actions, Qt::NoButton, Qt::NoModifier)
                           .isAccepted();
        return dropAccepted ? Qt::MoveAction : Qt::IgnoreAction;
    });

    QWidget* viewport = grid.viewport();
    const QPoint start = cardCenter(grid, pressed);
    sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The first move arms the drag, one beyond the drag distance starts it.
    sendMouse(viewport, QEvent::MouseMove, start + QPoint(2, 0), Qt::NoButton, Qt::LeftButton);
    // With a drag distance of 10 this point is 22 pixels right of the press and 20 from the first
    // move, so it is far enough measured from either. The whole drag runs inside this call.
    sendMouse(viewport, QEvent::MouseMove, start + QPoint(2 + 2 * QApplication::startDragDistance(), 0),
              Qt::NoButton, Qt::LeftButton);
    // Ends the press even when no drag started, so that the next run begins with the button up.
    sendMouse(viewport, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    grid.setDragLoop({});
    return started;
}

bool GridDrag::moveTo(QPoint point) {
    if (!running) return false;
    last = point;
    return QWindowSystemInterface::handleDrag(grid.window()->windowHandle(), running->mimeData(),
                                              inWindow(grid, point), running->supportedActions(),
                                              Qt::LeftButton, Qt::NoModifier)
        .isAccepted();
}

ForeignDrop dropForeign(OrderGridView& grid, const QMimeData& data, QPoint at) {
    QWindow* window = grid.window()->windowHandle();
    ForeignDrop result;
    result.dragAccepted =
        QWindowSystemInterface::handleDrag(window, &data, inWindow(grid, at), Qt::CopyAction | Qt::MoveAction,
                                           Qt::LeftButton, Qt::NoModifier)
            .isAccepted();
    // The drop is sent even after a refused drag, so the two results are reported separately. It
    // comes second because Qt hands a drop to the widget the preceding drag entered.
    result.dropAccepted =
        QWindowSystemInterface::handleDrop(window, &data, inWindow(grid, at), Qt::CopyAction | Qt::MoveAction,
                                           Qt::NoButton, Qt::NoModifier)
            .isAccepted();
    return result;
}

} // namespace OrderTesting
