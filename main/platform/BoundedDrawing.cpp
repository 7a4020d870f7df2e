/*
 * Hands the drawing of PDF pages and SVG to helper programs borrowed from a pool, and turns their
 * replies into a yes or no, an image or PNG bytes. Each request is checked first, then sent in a
 * single exchange, and drew() is called only once the reply has the expected form. Page pixels
 * travel through a memory file shared with the helper, or inside the reply when that file cannot
 * be set up. Failures come back as none.
 */
#include "BoundedDrawing.h"

#include "DrawingHelperPool.h"

#include <QFile>

#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace BoundedDrawing {

namespace {

const QByteArray& pageHelper() {
    static const QByteArray program = QFile::encodeName(helperPath(QStringLiteral("kelvara-draw")));
    return program;
}

const QByteArray& svgHelper() {
    static const QByteArray program = QFile::encodeName(helperPath(QStringLiteral("kelvara-draw-svg")));
    return program;
}

// Closes the file on every way out of the function. A mapping made from it stays valid after that.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The rows of a page, mapped from the memory file the helper draws into, let go with the image.
struct Rows {
    void* data;
    size_t length;
    // Takes a void pointer so that GLib can call it as the destroy function of the image's data.
    static void release(void* rows) {
        auto* mapped = static_cast<Rows*>(rows);
        ::munmap(mapped->data, mapped->length);
        delete mapped;
    }
};

// The request for a page of the PDF at path; none for a path the helper cannot be given.
std::optional<QByteArray> pageRequest(const QString& path, const DrawProtocol::PageRequest& request) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || quint64(name.size()) > DrawProtocol::largestPath || name.contains('\0'))
        return std::nullopt;
    // The path follows the fixed-size request directly, without a terminating zero.
    return QByteArray(reinterpret_cast<const char*>(&request), sizeof request) + name;
}

} // namespace

QString helperPath(const QString& name) {
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the text is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return name;
    const QByteArray program(self, length);
    // Keeps the slash: /opt/app/bin/prog gives /opt/app/bin/ and then the helper's name.
    return QFile::decodeName(program.left(program.lastIndexOf('/') + 1)) + name;
}

void warmUp() {
    DrawingHelperPool::prepare(pageHelper(), Limits{});
}

std::optional<bool> pdfPageHasText(const QString& path, int index, const Limits& limits) {
    if (index < 0) return std::nullopt;
    const auto body = pageRequest(path, {index, 0, 0, 0});
    if (!body) return std::nullopt;
    QByteArray reply;
    DrawingHelperPool::Lease helper = DrawingHelperPool::borrow(pageHelper(), limits);
    // Only a single byte of 0 or 1 counts as an answer; anything else is none, not "no text".
    if (!helper || !helper->exchange(DrawProtocol::Kind::text, *body, -1, 1, reply) || reply.size() != 1 ||
        (reply[0] != '\0' && reply[0] != '\1'))
        return std::nullopt;
    helper.drew();
    return reply[0] == '\1';
}

std::optional<vips::VImage> pdfPage(const QString& path, int index, int width, int height,
                                    const Limits& limits) {
    if (width < 1 || height < 1 || index < 0) return std::nullopt;
    // Widened before multiplying, as int would overflow for large pages. A page of 2480 x 3508
    // needs 26,099,520 bytes.
    const quint64 total = quint64(width) * quint64(height) * 3;
    if (total > quint64(PTRDIFF_MAX)) return std::nullopt;
    const auto body = pageRequest(path, {index, width, height, 0});
    if (!body) return std::nullopt;

    // The helper draws straight into this memory file, which it can neither grow nor shrink
    // under the program's mapping. A file-size limit on the program can refuse the file its size:
    // the rows then come with the reply.
    Descriptor pixels{::memfd_create("kelvara-page", MFD_CLOEXEC | MFD_ALLOW_SEALING)};
    if (pixels.fd < 0) return std::nullopt;
    rlimit fileSize{};
    // The order matters: growing a file past the process's limit raises SIGXFSZ, which by default
    // ends the program, so the limit is read first. The size must be set before the seals, which
    // forbid any later change to it.
    const bool shared = ::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 &&
                        (fileSize.rlim_cur == RLIM_INFINITY || total <= quint64(fileSize.rlim_cur)) &&
                        ::ftruncate(pixels.fd, off_t(total)) == 0 &&
                        ::fcntl(pixels.fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0;
    void* mapped = MAP_FAILED;
    if (shared) {
        mapped = ::mmap(nullptr, size_t(total), PROT_READ | PROT_WRITE, MAP_SHARED, pixels.fd, 0);
        if (mapped == MAP_FAILED) return std::nullopt;
    }
    QByteArray reply;
    bool drawn = false;
    if (DrawingHelperPool::Lease helper = DrawingHelperPool::borrow(pageHelper(), limits)) {
        // With the shared file, success is an empty reply, as the pixels are already in the
        // mapping; without it, the reply must hold exactly the page's bytes.
        drawn = helper->exchange(DrawProtocol::Kind::page, *body, shared ? pixels.fd : -1, shared ? 0 : total,
                                 reply) &&
                quint64(reply.size()) == (shared ? 0 : total);
        if (drawn) helper.drew();
    }
    if (!shared) {
        if (!drawn) return std::nullopt;
        // Copied, because the reply is gone when this function returns.
        VipsImage* picture = vips_image_new_from_memory_copy(reply.constData(), size_t(total), width, height,
                                                             3, VIPS_FORMAT_UCHAR);
        if (!picture) {
            vips_error_clear();
            return std::nullopt;
        }
        picture->Type = VIPS_INTERPRETATION_sRGB;
        return vips::VImage(picture);
    }
    // From here the mapping has to be released by hand on each failure, until the image takes it
    // over.
    auto* rows = new Rows{mapped, size_t(total)};
    if (!drawn) {
        Rows::release(rows);
        return std::nullopt;
    }
    // Makes no copy: the image reads the mapped rows in place, so they must live as long as it
    // does.
    VipsImage* picture =
        vips_image_new_from_memory(mapped, size_t(total), width, height, 3, VIPS_FORMAT_UCHAR);
    if (!picture) {
        // vips gathers error texts in one buffer; clearing it keeps this failure out of a later
        // message.
        vips_error_clear();
        Rows::release(rows);
        return std::nullopt;
    }
    picture->Type = VIPS_INTERPRETATION_sRGB;
    // Ties the mapping to the image, so it is unmapped when the last reference to the picture
    // goes.
    g_object_set_data_full(G_OBJECT(picture), "kelvara-rows", rows, &Rows::release);
    return vips::VImage(picture);
}

std::optional<QByteArray> svg(const QByteArray& svg, const Limits& limits) {
    if (svg.isEmpty() || quint64(svg.size()) > DrawProtocol::largestSvg) return std::nullopt;
    QByteArray png;
    DrawingHelperPool::Lease helper = DrawingHelperPool::borrow(svgHelper(), limits);
    // An empty reply counts as a failure too, so a caller that gets bytes has at least something
    // to decode.
    if (!helper || !helper->exchange(DrawProtocol::Kind::svg, svg, -1, DrawProtocol::largestPng, png) ||
        png.isEmpty())
        return std::nullopt;
    helper.drew();
    return png;
}

} // namespace BoundedDrawing
