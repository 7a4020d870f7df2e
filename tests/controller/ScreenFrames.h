#pragma once
// Watches a square of the screen from a thread of its own, with a connection to the X server of
// its own, grabbing it again and again while the program under test draws: finds the frames that
// show a black area, which is what a window shows where it has grown but is not drawn yet.

#include <QImage>
#include <QPoint>

#include <atomic>
#include <mutex>
#include <thread>

class ScreenFrames {
public:
    // Paints the desktop behind every window in a plain colour that is not black, so that black
    // on screen is a window's own.
    static bool paintDesktop(quint32 rgb);

    // Starts grabbing the square of side <side> centred at <centre> (screen pixels).
    ScreenFrames(QPoint centre, int side);
    ~ScreenFrames();
    ScreenFrames(const ScreenFrames&) = delete;
    ScreenFrames& operator=(const ScreenFrames&) = delete;

    // Grabs so far.
    int frames() const { return count; }
    // Stops grabbing; then blackFrames() and worst() hold the outcome.
    void stop();
    // Frames that held a black area: a block of 6 × 6 pixels none of whose channels reaches 24.
    // Text is thinner than that, and nothing the orb draws is black.
    int blackFrames() const { return black; }
    // The frame with the most black blocks (or the last one when none had any).
    QImage worst() const;

private:
    void run(QPoint origin, int side);
    static int blackBlocks(const QImage& frame);

    std::atomic<bool> stopping{false};
    std::atomic<int> count{0};
    int black = 0;
    int worstBlocks = -1;
    QImage worstFrame;
    mutable std::mutex guard;
    std::thread grabber;
};
