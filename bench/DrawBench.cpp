// What drawing pages in the bounded helper costs over drawing them in the program itself, as the
// program did before: runs of both, one after the other, in alternate order. A thumbnail of the
// first page (240 pixels on its long side) of a file not drawn before, from a helper already
// running as after the program's warm-up, median of 15 pairs; and the 20 pages of a scanned PDF
// at 200 dpi, drawn one after the other into images the program reads, median of 5 pairs. The
// helper's part is the request, the reading of the file in another process, and its processor
// limits; the first thumbnail of a cold helper is shown apart.
//
//   draw_bench <file.pdf>

#include "draw/PageDrawing.h"
#include "platform/BoundedDrawing.h"
#include "platform/Vips.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <poppler.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Processor time of this process and of the page helpers it runs, in milliseconds: steadier than
// wall-clock time on a machine shared with other work.
double processorMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    double total = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    const double tick = 1e3 / double(::sysconf(_SC_CLK_TCK));
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        if (!line.contains("(kelvara-draw)")) continue;
        // After the name: state, parent, … with user and system time as the 12th and 13th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12 && fields[1].toInt() == ::getpid())
            total += (fields[11].toDouble() + fields[12].toDouble()) * tick;
    }
    return total;
}

struct Cost {
    double wall, processor;
};

Cost costOf(const std::function<bool()>& work) {
    QElapsedTimer timer;
    const double processor = processorMilliseconds();
    timer.start();
    if (!work()) std::fprintf(stderr, "a drawing failed\n");
    return {double(timer.nsecsElapsed()) / 1e6, processorMilliseconds() - processor};
}

double millisecondsOf(const std::function<bool()>& work) {
    return costOf(work).wall;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Paired {
    std::vector<double> inside, helper, insideProcessor, helperProcessor;
};

// Rounds of both ways, the order alternating, so that a busy moment of the machine falls on both.
Paired paired(int rounds, const std::function<bool(int)>& inside, const std::function<bool(int)>& helper) {
    Paired times;
    for (int round = 0; round < rounds; ++round) {
        auto runInside = [&] {
            const Cost cost = costOf([&] { return inside(round); });
            times.inside.push_back(cost.wall);
            times.insideProcessor.push_back(cost.processor);
        };
        auto runHelper = [&] {
            const Cost cost = costOf([&] { return helper(round); });
            times.helper.push_back(cost.wall);
            times.helperProcessor.push_back(cost.processor);
        };
        if (round % 2 == 0) {
            runInside();
            runHelper();
        } else {
            runHelper();
            runInside();
        }
    }
    return times;
}

struct Page {
    int width, height;
};

std::vector<Page> pageSizes(const QString& path, double dpi) {
    std::vector<Page> sizes;
    gchar* uri = g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, nullptr);
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, nullptr);
    g_free(uri);
    if (!document) return sizes;
    for (int i = 0; i < poppler_document_get_n_pages(document); ++i) {
        PopplerPage* page = poppler_document_get_page(document, i);
        double w = 0, h = 0;
        poppler_page_get_size(page, &w, &h);
        sizes.push_back({int(w * dpi / 72 + 0.5), int(h * dpi / 72 + 0.5)});
        g_object_unref(page);
    }
    g_object_unref(document);
    return sizes;
}

// A page drawn in this process into an image the program reads, as the helper's pages are.
bool drawInside(PopplerDocument* document, int index, Page size) {
    const size_t total = size_t(size.width) * size_t(size.height) * 3;
    const int pixels = ::memfd_create("bench-page", MFD_CLOEXEC);
    if (pixels < 0 || ::ftruncate(pixels, off_t(total)) != 0) return false;
    bool drawn = PageDrawing::draw(document, index, size.width, size.height, pixels);
    void* mapped = ::mmap(nullptr, total, PROT_READ, MAP_SHARED, pixels, 0);
    ::close(pixels);
    if (mapped == MAP_FAILED) return false;
    if (drawn) {
        vips::VImage image(
            vips_image_new_from_memory(mapped, total, size.width, size.height, 3, VIPS_FORMAT_UCHAR));
        image.copy_memory();
    }
    ::munmap(mapped, total);
    return drawn;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_bench <file.pdf>\n");
        return 2;
    }
    Vips::start();
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::vector<Page> pages = pageSizes(path, 200);
    if (pages.empty()) return 1;
    const double longSide = std::max(pages[0].width, pages[0].height);
    const Page thumb{std::max(1, int(pages[0].width * 240 / longSide)),
                     std::max(1, int(pages[0].height * 240 / longSide))};

    // Copies of the file, one for each thumbnail, so that no thumbnail finds its document open.
    constexpr int rounds = 15;
    QTemporaryDir copies;
    std::vector<QString> files;
    for (int round = 0; round < 2 * rounds + 2; ++round) {
        files.push_back(copies.filePath(QStringLiteral("copy-%1.pdf").arg(round)));
        QFile::copy(path, files.back());
    }
    const double cold = millisecondsOf(
        [&] { return BoundedDrawing::pdfPage(files[0], 0, thumb.width, thumb.height, {}).has_value(); });
    PageDrawing::OpenDocument warmInside;
    drawInside(warmInside.at(QFile::encodeName(files[1]).toStdString()), 0, thumb);

    const Paired thumbnails = paired(
        rounds,
        [&](int round) {
            PageDrawing::OpenDocument document;
            return drawInside(document.at(QFile::encodeName(files[size_t(2 + 2 * round)]).toStdString()), 0,
                              thumb);
        },
        [&](int round) {
            return BoundedDrawing::pdfPage(files[size_t(3 + 2 * round)], 0, thumb.width, thumb.height, {})
                .has_value();
        });
    const double inside = median(thumbnails.inside), helper = median(thumbnails.helper);
    std::printf("thumbnail: %.1f ms in the program, %.1f ms in the helper: %+.1f ms (cold helper: %.1f ms); "
                "processor %.0f ms against %.0f ms\n",
                inside, helper, helper - inside, cold, median(thumbnails.insideProcessor),
                median(thumbnails.helperProcessor));

    const std::string native = QFile::encodeName(path).toStdString();
    const Paired all = paired(
        5,
        [&](int) {
            PageDrawing::OpenDocument document;
            PopplerDocument* open = document.at(native);
            for (int i = 0; i < int(pages.size()); ++i)
                if (!drawInside(open, i, pages[size_t(i)])) return false;
            return true;
        },
        [&](int) {
            for (int i = 0; i < int(pages.size()); ++i) {
                const auto page =
                    BoundedDrawing::pdfPage(path, i, pages[size_t(i)].width, pages[size_t(i)].height, {});
                if (!page) return false;
                // The rows are read as the program reads them when it writes the page.
                page->copy_memory();
            }
            return true;
        });
    std::vector<double> ratios;
    for (size_t i = 0; i < all.inside.size(); ++i)
        ratios.push_back(all.helper[i] / all.inside[i]);
    std::vector<double> processorRatios;
    for (size_t i = 0; i < all.inside.size(); ++i)
        processorRatios.push_back(all.helperProcessor[i] / all.insideProcessor[i]);
    std::printf(
        "%zu pages at 200 dpi: %.0f ms in the program, %.0f ms in the helper: %+.1f %% (median of pairs); "
        "processor %.0f ms against %.0f ms: %+.1f %%\n",
        pages.size(), median(all.inside), median(all.helper), (median(ratios) - 1) * 100,
        median(all.insideProcessor), median(all.helperProcessor), (median(processorRatios) - 1) * 100);
    return 0;
}
