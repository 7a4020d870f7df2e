#pragma once
// One running drawing helper (kelvara-draw or kelvara-draw-svg) and the exchange of one drawing
// with it over its socket: a request out, a reply back, both before a deadline, every length the
// helper announces checked against what was asked for. A helper whose exchange failed in any way
// is of no further use: its owner destroys it, which kills it.

#include "BoundedDrawing.h"
#include "draw/DrawProtocol.h"

#include <QByteArray>

#include <chrono>
#include <memory>

#include <sys/types.h>

class DrawingHelper {
public:
    // Starts the helper program under the limits; warm asks it to load what its first drawing
    // would. Null when it cannot start. The helper is killed when the thread that started it
    // ends: start helpers from a thread that lives as long as the program.
    static std::unique_ptr<DrawingHelper> start(const QByteArray& program,
                                                const BoundedDrawing::Limits& limits, bool warm);
    DrawingHelper(const DrawingHelper&) = delete;
    DrawingHelper& operator=(const DrawingHelper&) = delete;
    // Kills the helper and waits for its end.
    ~DrawingHelper();

    // One drawing: the request's body, a descriptor sent along (or -1), and the reply's content,
    // at most replyLimit bytes. False when anything falls short of a drawing answered in full in
    // time; the helper must then be destroyed.
    bool exchange(DrawProtocol::Kind kind, const QByteArray& body, int descriptor, quint64 replyLimit,
                  QByteArray& reply);

    // Whether a helper between drawings is still there and quiet: one that ended, or speaks
    // unasked, is no use.
    bool waiting() const;

    const BoundedDrawing::Limits& limits() const { return bounds; }
    int drawings() const { return drawn; }

private:
    DrawingHelper(pid_t pid, int socket, const BoundedDrawing::Limits& limits);
    using Deadline = std::chrono::steady_clock::time_point;
    bool send(const void* data, size_t length, int descriptor, Deadline deadline);
    bool receive(void* data, size_t length, Deadline deadline);
    bool wait(short events, Deadline deadline);

    pid_t pid;
    int socket;
    BoundedDrawing::Limits bounds;
    int drawn = 0;
};
