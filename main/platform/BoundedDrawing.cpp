#include "BoundedDrawing.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace BoundedDrawing {

namespace {

std::mutex limitsLock;
Limits current;

struct Descriptor {
    int fd = -1;
    ~Descriptor() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Standard input for the helper: the bytes in an anonymous file, so the helper reads them at its
// own pace and a helper that dies early cannot stop the program with a broken pipe.
bool inputFile(const QByteArray& bytes, Descriptor& in) {
    in.fd = ::memfd_create("kelvara-draw-input", MFD_CLOEXEC);
    if (in.fd < 0) return false;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put = ::write(in.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += put;
    }
    return ::lseek(in.fd, 0, SEEK_SET) == 0;
}

// Runs the helper with arguments after its limits; each chunk of its output goes to sink, which
// answers false to stop reading. True when the helper ended by itself with status 0 before the
// deadline and the sink took everything.
bool run(const QString& helper, const std::vector<QByteArray>& arguments, const QByteArray& input,
         const std::function<bool(const char*, size_t)>& sink) {
    const Limits bounds = limits();
    const QByteArray program = QFile::encodeName(helperPath(helper));
    std::vector<QByteArray> words{program, QByteArray::number(bounds.memoryBytes),
                                  QByteArray::number(qint64(bounds.processorTime.count()))};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Descriptor in, nothing;
    if (input.isEmpty()) {
        nothing.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nothing.fd < 0) return false;
    } else if (!inputFile(input, in)) {
        return false;
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    Descriptor readEnd{pipeEnds[0]}, writeEnd{pipeEnds[1]};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.isEmpty() ? nothing.fd : in.fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.reset();
    in.reset();
    nothing.reset();
    if (spawned != 0) return false;

    const auto deadline = std::chrono::steady_clock::now() + bounds.deadline;
    bool taken = true, ended = false;
    char buffer[1 << 16];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd watch{readEnd.fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, int(std::min<qint64>(left.count(), INT_MAX)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t got = ::read(readEnd.fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
            ended = got == 0;
            break;
        }
        if (!sink(buffer, size_t(got))) {
            taken = false;
            break;
        }
    }
    // Past the deadline, or no longer wanted: the helper goes at once.
    if (!ended || !taken) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ended && taken && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

Limits limits() {
    std::lock_guard guard(limitsLock);
    return current;
}

void setLimits(const Limits& limits) {
    std::lock_guard guard(limitsLock);
    current = limits;
}

QString helperPath(const QString& name) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return name;
    const QByteArray program(self, length);
    return QFile::decodeName(program.left(program.lastIndexOf('/') + 1)) + name;
}

std::optional<vips::VImage> pdfPage(const QString& path, int index, int width, int height) {
    if (width < 1 || height < 1 || index < 0) return std::nullopt;
    VipsImage* picture = vips_image_new_memory();
    vips_image_init_fields(picture, width, height, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                           VIPS_INTERPRETATION_sRGB, 1.0, 1.0);
    if (vips_image_write_prepare(picture) != 0) {
        g_object_unref(picture);
        vips_error_clear();
        return std::nullopt;
    }
    const vips::VImage result(picture);
    auto* pixels = static_cast<char*>(static_cast<void*>(VIPS_IMAGE_ADDR(picture, 0, 0)));
    const size_t total = size_t(VIPS_IMAGE_SIZEOF_LINE(picture)) * size_t(height);
    size_t filled = 0;
    const bool drawn = run(QStringLiteral("kelvara-draw"),
                           {"pdf", QFile::encodeName(path), QByteArray::number(index),
                            QByteArray::number(width), QByteArray::number(height)},
                           {}, [&](const char* data, size_t length) {
                               if (length > total - filled) return false;
                               std::memcpy(pixels + filled, data, length);
                               filled += length;
                               return true;
                           });
    if (!drawn || filled != total) return std::nullopt;
    return result;
}

std::optional<QByteArray> svg(const QByteArray& svg) {
    if (svg.isEmpty()) return std::nullopt;
    QByteArray png;
    const bool drawn =
        run(QStringLiteral("kelvara-draw-svg"), {"svg"}, svg, [&](const char* data, size_t length) {
            png.append(data, qsizetype(length));
            return true;
        });
    if (!drawn || png.isEmpty()) return std::nullopt;
    return png;
}

} // namespace BoundedDrawing
