/*
 * Runs one helper process and talks to it over a socket pair. start() spawns the program with its
 * limits as arguments and its end of the pair as standard input; exchange() then sends a request
 * and reads the reply under a single deadline, with send(), receive() and wait() doing the partial
 * transfers. The object owns both the process and the socket, and destroying it kills the helper.
 */
#include "DrawingHelper.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::unique_ptr<DrawingHelper> DrawingHelper::start(const QByteArray& program,
                                                    const BoundedDrawing::Limits& limits, bool warm) {
    // The argument pointers are taken from these buffers, so the list must be complete before argv
    // is filled. The default limits give "1610612736" and "30"; a processor time of 0 is passed as
    // "1".
    std::vector<QByteArray> words{
        program, QByteArray::number(limits.memoryBytes),
        QByteArray::number(qint64(std::max<qint64>(1, limits.processorTime.count()))),
        QByteArray::number(::getpid())};
    if (warm) words.push_back("warm");
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    // The helper's standard output goes nowhere: a library writing there must not mix with the
    // replies on the socket, nor with the program's own output.
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose the close-on-exec flag while the originals keep it, so the
    // helper gets its end as standard input and does not inherit ours.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, nothing, STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    ::close(nothing);
    // Our end must not block: send() and receive() wait in poll, where the deadline is kept.
    if (spawned != 0 || ::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
        ::close(ends[0]);
        if (spawned == 0) {
            ::kill(pid, SIGKILL);
            // Collects the killed process, which would otherwise stay as a zombie; a signal that
            // interrupts the wait just repeats it.
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        return nullptr;
    }
    return std::unique_ptr<DrawingHelper>(new DrawingHelper(pid, ends[0], limits));
}

DrawingHelper::DrawingHelper(pid_t pid, int socket, const BoundedDrawing::Limits& limits)
    : pid(pid)
    , socket(socket)
    , bounds(limits) {}

// Kills without asking, even in the middle of a drawing, and then waits so that no zombie is left.
DrawingHelper::~DrawingHelper() {
    ::close(socket);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// True when the helper is idle between exchanges. Unread bytes or a hang-up make poll return at
// once with 1, so a dead helper answers false.
bool DrawingHelper::waiting() const {
    pollfd watch{socket, POLLIN, 0};
    return ::poll(&watch, 1, 0) == 0;
}

bool DrawingHelper::wait(short events, Deadline deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watch{socket, events, 0};
        // The time left was cut to whole milliseconds, so one is added to avoid waking early: 5.7
        // ms left counts as 5 and polls for 6. An interrupted poll computes the rest afresh, so
        // signals do not extend the deadline.
        const int ready = ::poll(&watch, 1, int(std::min<qint64>(left.count() + 1, INT_MAX)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        // A hang-up with nothing left to read ends the exchange at the read that follows.
        return true;
    }
}

// Sends all the bytes or answers false. A descriptor of -1 means none; another one travels as
// ancillary data and needs at least one byte to go with it, which is why exchange() attaches it to
// the header and not to the body, which may be empty.
bool DrawingHelper::send(const void* data, size_t length, int descriptor, Deadline deadline) {
    const auto* at = static_cast<const char*>(data);
    while (length > 0) {
        if (!wait(POLLOUT, deadline)) return false;
        iovec part{const_cast<char*>(at), length};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (descriptor >= 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &descriptor, sizeof descriptor);
        }
        // MSG_NOSIGNAL turns a helper that has died into an error here instead of a SIGPIPE that
        // would end the program.
        const ssize_t put = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (put <= 0) return false;
        // The descriptor went with the first bytes.
        descriptor = -1;
        at += put;
        length -= size_t(put);
    }
    return true;
}

bool DrawingHelper::receive(void* data, size_t length, Deadline deadline) {
    auto* at = static_cast<char*>(data);
    while (length > 0) {
        if (!wait(POLLIN, deadline)) return false;
        // With no room for them, descriptors the helper might send along are dropped by the system.
        const ssize_t got = ::recv(socket, at, length, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero means the helper hung up before the whole length came.
        if (got <= 0) return false;
        at += got;
        length -= size_t(got);
    }
    return true;
}

// After false the stream may stand in the middle of a message and reply may be partly filled, so
// neither should be used further.
bool DrawingHelper::exchange(DrawProtocol::Kind kind, const QByteArray& body, int descriptor,
                             quint64 replyLimit, QByteArray& reply) {
    using namespace DrawProtocol;
    // One point in time for the whole exchange: a helper that trickles bytes gains no extra time.
    const Deadline deadline = std::chrono::steady_clock::now() + bounds.deadline;
    const RequestHeader request{requestMagic, kind, quint64(body.size())};
    if (!send(&request, sizeof request, descriptor, deadline) ||
        !send(body.constData(), size_t(body.size()), -1, deadline))
        return false;

    ReplyHeader answer{};
    if (!receive(&answer, sizeof answer, deadline)) return false;
    if (answer.magic != replyMagic || answer.status != Status::drawn || answer.length > replyLimit)
        return false;
    // Grown as the bytes come, so a helper that announces much and sends little costs nothing.
    reply.clear();
    constexpr qsizetype chunk = qsizetype(1) << 20;
    for (quint64 left = answer.length; left > 0;) {
        // A reply of 2.5 MiB is read as 1, 1 and 0.5 MiB.
        const qsizetype part = qsizetype(std::min<quint64>(left, chunk));
        const qsizetype at = reply.size();
        reply.resize(at + part);
        if (!receive(reply.data() + at, size_t(part), deadline)) return false;
        left -= quint64(part);
    }
    // Nothing may follow a reply: more would be read as the next one.
    char extra = 0;
    // The good case is -1 with EAGAIN: connected and silent. A 0 means that the helper has hung
    // up, and the exchange fails although the reply is complete.
    if (::recv(socket, &extra, 1, MSG_PEEK | MSG_DONTWAIT) != -1 || (errno != EAGAIN && errno != EWOULDBLOCK))
        return false;
    ++drawn;
    return true;
}
