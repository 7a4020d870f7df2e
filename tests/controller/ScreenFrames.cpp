/*
 * Grabs a square of the X root window over and over on a thread of its own, and counts the changed
 * frames that hold a dark block. The constructor turns the centre into a top-left corner and
 * starts the loop, which ends when the stop flag is set or a grab gives no image. The grab count
 * is atomic and can be read meanwhile. The count of black frames is read without the lock, so
 * stop() has to join the thread first, while the worst frame is handed out under the lock.
 */
#include "ScreenFrames.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// xcb_connect returns an object even when it fails, so the destructor disconnects in either case,
// but ok() must hold before screen() is used.
struct Connection {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(x); }
    bool ok() const { return x && !xcb_connection_has_error(x); }
    xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(x)).data; }
};

// The square as a 32-bit picture, or a null image where the server gives none (off screen).
QImage grab(const Connection& connection, QPoint origin, int side) {
    xcb_screen_t* screen = connection.screen();
    // The square is clipped to the screen, as the server refuses a request reaching beyond the
    // root window. With origin x -10 and side 100, x becomes 0 and the width 90.
    const int x = std::max(0, origin.x()), y = std::max(0, origin.y());
    const int width = std::min<int>(side - (x - origin.x()), screen->width_in_pixels - x);
    const int height = std::min<int>(side - (y - origin.y()), screen->height_in_pixels - y);
    // Depth 24 is required because the data is read below as four bytes per pixel.
    if (width <= 0 || height <= 0 || screen->root_depth != 24) return {};
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection.x,
                            xcb_get_image(connection.x, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, x, y,
                                          width, height, ~0u),
                            nullptr),
        &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4) return {};
    // The QImage only borrows the reply's memory, which is freed on return, hence the deep copy.
    return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32).copy();
}

} // namespace

bool ScreenFrames::paintDesktop(quint32 rgb) {
    Connection connection;
    if (!connection.ok()) return false;
    const xcb_window_t root = connection.screen()->root;
    xcb_change_window_attributes(connection.x, root, XCB_CW_BACK_PIXEL, &rgb);
    // A new background pixel shows only once the area is cleared; width and height 0 mean up to
    // the window's far edges.
    xcb_clear_area(connection.x, 0, root, 0, 0, 0, 0);
    // A round trip: the server has done it once it answers.
    std::free(xcb_get_input_focus_reply(connection.x, xcb_get_input_focus(connection.x), nullptr));
    return !xcb_connection_has_error(connection.x);
}

// The thread is the last member declared, so the flag, the counters and the mutex exist before
// run() touches them.
ScreenFrames::ScreenFrames(QPoint centre, int side)
    : grabber([this, centre, side] { run(centre - QPoint(side / 2, side / 2), side); }) {}

ScreenFrames::~ScreenFrames() { stop(); }

void ScreenFrames::stop() {
    stopping = true;
    // After an explicit stop() the thread is no longer joinable, so the destructor's second call
    // does nothing.
    if (grabber.joinable()) grabber.join();
}

QImage ScreenFrames::worst() const {
    std::lock_guard lock(guard);
    return worstFrame;
}

void ScreenFrames::run(QPoint origin, int side) {
    const Connection connection;
    if (!connection.ok()) return;
    QImage previous;
    while (!stopping) {
        const QImage frame = grab(connection, origin, side);
        if (frame.isNull()) return;
        ++count;
        // Equal grabs in a row are judged once, so a black frame seen twice counts once. The first
        // grab always differs from the null image.
        if (frame != previous) {
            const int blocks = blackBlocks(frame);
            std::lock_guard lock(guard);
            if (blocks > 0) ++black;
            // Starting from -1, the first frame is always kept; on a tie the later one replaces
            // it.
            if (blocks >= worstBlocks) {
                worstBlocks = blocks;
                worstFrame = frame;
            }
        }
        previous = frame;
        // A frame lasts about 16 ms: grab at least twice in each.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Blocks overlap by half, so a dark area need not line up with a grid of 6: one of 8 × 8 pixels
// always holds a whole block. A black frame of 12 × 12 has starts 0, 3 and 6 each way and gives 9.
int ScreenFrames::blackBlocks(const QImage& frame) {
    constexpr int block = 6;
    constexpr int dark = 24;
    int blocks = 0;
    for (int y = 0; y + block <= frame.height(); y += block / 2)
        for (int x = 0; x + block <= frame.width(); x += block / 2) {
            bool allDark = true;
            for (int j = 0; j < block && allDark; ++j) {
                const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y + j)) + x;
                for (int i = 0; i < block && allDark; ++i)
                    allDark = qRed(line[i]) < dark && qGreen(line[i]) < dark && qBlue(line[i]) < dark;
            }
            if (allDark) ++blocks;
        }
    return blocks;
}
