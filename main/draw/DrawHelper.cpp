// The drawing helpers: draw PDF pages and read whether they hold text (kelvara-draw) or SVG drawings
// (kelvara-draw-svg) of files from outside in a process of their own, one request after another, under a
// memory limit set before anything is read and a processor-time limit renewed before each drawing. Two
// programs, so a page does not pay for loading libvips. The program waits for each drawing up to a deadline
// and kills the helper after it, or after anything else goes wrong; whatever goes wrong here ends
// this process only.
//
//   kelvara-draw <memory bytes> <cpu seconds per drawing> <program's pid> [warm]
//   kelvara-draw-svg <memory bytes> <cpu seconds per drawing> <program's pid>
//
// Standard input is a socket to the program carrying requests and replies (DrawProtocol.h); the
// helper ends when the program closes it, or ends itself.

#include "DrawProtocol.h"

#ifdef KELVARA_DRAW_SVG
#include "EmbeddedImages.h"
#include "SvgDrawing.h"
#else
#include "PageDrawing.h"

#include <cairo.h>
#endif

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace DrawProtocol;

// After this long without a request the open document is let go, so that an idle helper holds
// no file open (a drive it is on can be ejected).
constexpr int idleMilliseconds = 10'000;

// Free memory the heap may keep between drawings. What a drawing left beyond it goes back to the
// system at once; below it, trimming would only make the next drawing fault its pages in again
// (a thumbnail drawn after a trim takes several times as long).
constexpr size_t keptFreeBytes = size_t(64) << 20;

void giveMemoryBack() {
    if (::mallinfo2().fordblks > keptFreeBytes) ::malloc_trim(keptFreeBytes);
}

template <class T> std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit bound{soft, hard};
    return ::setrlimit(resource, &bound) == 0;
}

// The processor time this process may still use: the given seconds from what it used so far,
// whole seconds only, so never more than the given seconds.
bool allowProcessorTime(rlim_t seconds, rlim_t hard) {
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return false;
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec) + rlim_t(usage.ru_stime.tv_sec);
    if (used + seconds > hard) return false;
    return limit(RLIMIT_CPU, used + seconds, hard);
}

// Reads exactly length bytes from the socket; a descriptor sent along is put in *received.
bool readExact(int in, void* data, size_t length, int* received = nullptr) {
    auto* at = static_cast<char*>(data);
    while (length > 0) {
        iovec part{at, length};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(in, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || (message.msg_flags & MSG_CTRUNC)) return false;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
            // One descriptor, with the request's first bytes, and only where one is expected.
            if (!received || *received >= 0 || header->cmsg_len != CMSG_LEN(sizeof(int))) {
                ::close(fd);
                return false;
            }
            *received = fd;
        }
        at += got;
        length -= size_t(got);
    }
    return true;
}

bool writeAll(int out, const void* data, size_t length) {
    const auto* at = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t put = ::send(out, at, length, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        length -= size_t(put);
    }
    return true;
}

bool reply(int out, Status status, const std::string& bytes = {}) {
    const ReplyHeader header{replyMagic, status, bytes.size()};
    return writeAll(out, &header, sizeof header) && writeAll(out, bytes.data(), bytes.size());
}

#ifdef KELVARA_DRAW_SVG
bool serves(Kind kind) {
    return kind == Kind::svg;
}

bool serve(int socket, Kind, uint64_t length, int received) {
    if (received >= 0 || length == 0 || length > largestSvg) return false;
    std::string svg(length, '\0');
    if (!readExact(socket, svg.data(), svg.size())) return false;
    const auto png = SvgDrawing::draw(svg);
    svg = {};
    giveMemoryBack();
    return png && reply(socket, Status::drawn, *png);
}
#else
bool serves(Kind kind) {
    return kind == Kind::page || kind == Kind::text;
}
PageDrawing::OpenDocument openDocument;

bool serve(int socket, Kind kind, uint64_t length, int received) {
    if (length <= sizeof(PageRequest) || length > sizeof(PageRequest) + largestPath) return false;
    PageRequest page{};
    std::string path(length - sizeof page, '\0');
    if (!readExact(socket, &page, sizeof page) || !readExact(socket, path.data(), path.size())) return false;
    if (path.find('\0') != std::string::npos) return false;
    if (kind == Kind::text) {
        if (received >= 0 || page.width != 0 || page.height != 0) return false;
        const auto text = PageDrawing::hasText(openDocument.at(path), page.index);
        giveMemoryBack();
        return text && reply(socket, Status::drawn, std::string(1, *text ? '\1' : '\0'));
    }
    if (page.width < 1 || page.height < 1) return false;
    PopplerDocument* document = openDocument.at(path);
    bool drawn = false;
    if (received >= 0) {
        drawn = PageDrawing::draw(document, page.index, page.width, page.height, received) &&
                reply(socket, Status::drawn);
    } else if (document) {
        // No memory file (the program could not size one): the rows follow the reply's header,
        // which announces exactly them. A drawing that fails midway leaves the reply short.
        const ReplyHeader header{replyMagic, Status::drawn, uint64_t(page.width) * uint64_t(page.height) * 3};
        drawn = writeAll(socket, &header, sizeof header) &&
                PageDrawing::draw(document, page.index, page.width, page.height, socket,
                                  PageDrawing::Output::stream);
        if (!drawn) ::_exit(1);
    }
    giveMemoryBack();
    return drawn;
}

// Loads what the first page otherwise waits for: the renderer, and the font set-up a page with
// text in a standard font goes through.
void warmUp() {
    std::string pdf = "%PDF-1.4\n";
    const char* objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 20] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length 35 >>\nstream\nBT /F1 12 Tf 2 6 Td (Kelvara) Tj ET\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string xref = "xref\n0 6\n0000000000 65535 f \n";
    int number = 1;
    for (const char* object : objects) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        xref += entry;
        pdf += std::to_string(number++) + " 0 obj\n" + object + "\nendobj\n";
    }
    const size_t start = pdf.size();
    pdf += xref + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";

    GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
    PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
    g_bytes_unref(bytes);
    if (!document) return;
    if (PopplerPage* page = poppler_document_get_page(document, 0)) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 20);
        cairo_t* cr = cairo_create(surface);
        poppler_page_render(page, cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        g_object_unref(page);
    }
    g_object_unref(document);
}
#endif

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) return 2;
    const auto memory = number<unsigned long long>(argv[1]);
    const auto cpu = number<unsigned long long>(argv[2]);
    const auto parent = number<pid_t>(argv[3]);
    if (!memory || !cpu || *cpu == 0 || !parent) return 2;
    // Never more than the given time for each drawing, and this many drawings' worth in all.
    const rlim_t hardCpu = rlim_t(*cpu) * (drawingsPerHelper + 2);
    if (!limit(RLIMIT_AS, rlim_t(*memory), rlim_t(*memory)) || !limit(RLIMIT_CPU, rlim_t(*cpu), hardCpu))
        return 2;
    // No core files of outside content.
    limit(RLIMIT_CORE, 0, 0);
    // Ends with the program, even one killed before it could close this helper's socket.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != *parent) return 0;
    ::signal(SIGPIPE, SIG_IGN);

    constexpr int socket = STDIN_FILENO;
#ifdef KELVARA_DRAW_SVG
    if (argc != 4) return 2;
    EmbeddedImages::startLibvips(argv[0]);
#else
    if (argc == 5) {
        if (std::string_view(argv[4]) != "warm") return 2;
        warmUp();
    }
#endif
    for (;;) {
        pollfd watch{socket, POLLIN, 0};
        const int ready = ::poll(&watch, 1, idleMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return 2;
        if (ready == 0) {
#ifndef KELVARA_DRAW_SVG
            openDocument.forget();
#endif
            continue;
        }
        RequestHeader header{};
        int received = -1;
        char first = 0;
        // The program closing the socket between requests is the end of the work.
        const ssize_t peeked = ::recv(socket, &first, 1, MSG_PEEK);
        if (peeked < 0 && errno == EINTR) continue;
        if (peeked <= 0) return peeked == 0 ? 0 : 2;
        if (!readExact(socket, &header, sizeof header, &received)) return 2;
        if (header.magic != requestMagic || !serves(header.kind)) return 2;
        if (!allowProcessorTime(rlim_t(*cpu), hardCpu)) return 3;
        const bool drawn = serve(socket, header.kind, header.length, received);
        if (received >= 0) ::close(received);
        if (!drawn) {
            // A drawing that failed says so at once; the program replaces this helper.
            reply(socket, Status::failed);
            return 1;
        }
    }
}
