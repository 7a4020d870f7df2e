#pragma once
// Helpers of the merge-order window's tests: waiting for background loads, driving drags of the
// grid as the platform would, and clearing away the windows a test leaves.

#include "order/OrderGridView.h"
#include "order/OrderSession.h"
#include "order/OrderView.h"
#include "order/OrderWindow.h"

#include <QMimeData>
#include <QPixmap>
#include <QPoint>

#include <functional>
#include <vector>

class QDrag;

namespace OrderTesting {

// Opens the order window over the files, as the orb does, and waits until it is on screen; the
// window's view.
OrderView* openWindow(const std::vector<SourceImage>& files, OrderWindow::Merge merge = {}, int pages = 0,
                      std::optional<qint64> limit = std::nullopt);
std::vector<SourceImage> loose(const QStringList& paths);
QStringList namesOf(const OrderSession& session);

// Processes events until every background load of the session has come back; false on time-out.
bool waitForLoads(const OrderSession& session);

// Deletes the order window and the preview panel left by a test.
struct WindowCleanup {
    ~WindowCleanup();
};

// The centre of a card, in the grid's viewport.
QPoint cardCenter(const OrderGridView& grid, int position);
// A point at a share of a card's width and height, in the grid's viewport.
QPoint cardPoint(const OrderGridView& grid, int position, double across, double down = 0.5);

// Drags cards of a shown grid with the mouse: a press on a card (with modifiers), moves until the
// grid starts its drag, then the drag's events delivered to the window through the platform's
// entry points, ending with a drop or by leaving the grid. The grid must be in a shown window.
class GridDrag {
public:
    explicit GridDrag(OrderGridView& grid);

    enum class Ending { drop, leave };
    // Whether the grid started a drag. whileOver runs when the drag has reached the path's end;
    // it may move the drag on, and the drop then lands where it was moved last.
    bool run(int pressed, const std::vector<QPoint>& path, Ending ending = Ending::drop,
             const std::function<void()>& whileOver = {});
    // Moves the running drag to a point of the viewport; whether the grid took it there.
    bool moveTo(QPoint point);

    // Per point of the path, whether the grid took the drag there; and whether it took the drop.
    std::vector<bool> accepted;
    bool dropAccepted = false;
    // What the grid's drag carried, and the picture it showed under the pointer.
    QStringList formats;
    QByteArray payload;
    QPixmap picture;
    QPoint hotSpot;

private:
    OrderGridView& grid;
    bool started = false;
    QDrag* running = nullptr;
    QPoint last;
};

// Drags data from outside the program over a point of the grid's viewport and drops it there;
// whether the grid took the drag and the drop.
struct ForeignDrop {
    bool dragAccepted = false;
    bool dropAccepted = false;
};
ForeignDrop dropForeign(OrderGridView& grid, const QMimeData& data, QPoint at);

} // namespace OrderTesting
