// The drawing helpers: draw one PDF page (kelvara-draw) or one SVG drawing (kelvara-draw-svg) of
// a file from outside in a process of their own, under a memory and processor-time limit set
// before anything is read. Two programs, so a page does not pay for loading libvips. The program waits for it
// up to a deadline and kills it after; whatever goes wrong here ends this process only.
//
//   kelvara-draw <memory bytes> <cpu seconds> pdf <file> <page index> <width> <height>
//       writes width × height RGB pixels, row after row, to standard output
//   kelvara-draw-svg <memory bytes> <cpu seconds> svg
//       reads the SVG from standard input and writes its PNG drawing to standard output

#ifdef KELVARA_DRAW_SVG
#include "SvgDrawing.h"

#include <vips/vips8>
#else
#include "PageDrawing.h"
#endif

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <sys/resource.h>
#include <unistd.h>

namespace {

template <class T> std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool limit(int resource, rlim_t value) {
    const rlimit bound{value, value};
    return ::setrlimit(resource, &bound) == 0;
}

#ifdef KELVARA_DRAW_SVG
std::string readAll(int in) {
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(buffer, size_t(got));
    }
    return bytes;
}

bool writeAll(int out, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(out, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += size_t(put);
    }
    return true;
}

// Only the SVG loader, and the readers of the image formats a drawing can carry inside itself,
// whose headers are read before the drawing is: nothing else may be read here.
void startVips(const char* name) {
    if (VIPS_INIT(name) != 0) vips_error_exit("libvips could not start");
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* allowed : {"VipsForeignLoadSvg", "VipsForeignLoadPng", "VipsForeignLoadJpeg",
                                "VipsForeignLoadNsgif", "VipsForeignLoadWebp", "VipsForeignLoadTiff"})
        vips_operation_block_set(allowed, FALSE);
}
#endif

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const auto memory = number<unsigned long long>(argv[1]);
    const auto cpu = number<unsigned long long>(argv[2]);
    if (!memory || !cpu) return 2;
    if (!limit(RLIMIT_AS, rlim_t(*memory)) || !limit(RLIMIT_CPU, rlim_t(*cpu))) return 2;
    // No core files of outside content.
    limit(RLIMIT_CORE, 0);

    const std::string_view kind = argv[3];
#ifdef KELVARA_DRAW_SVG
    if (kind == "svg" && argc == 4) {
        startVips(argv[0]);
        const auto png = SvgDrawing::draw(readAll(STDIN_FILENO));
        return png && writeAll(STDOUT_FILENO, *png) ? 0 : 1;
    }
#else
    if (kind == "pdf" && argc == 8) {
        const auto index = number<int>(argv[5]);
        const auto width = number<int>(argv[6]);
        const auto height = number<int>(argv[7]);
        if (!index || !width || !height) return 2;
        return PageDrawing::draw(argv[4], *index, *width, *height, STDOUT_FILENO) ? 0 : 1;
    }
#endif
    return 2;
}
