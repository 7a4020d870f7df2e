// What drawing pages in the bounded helper costs over drawing them in the program itself: a
// thumbnail of the first page (240 pixels on its long side), median of 15; and the 20 pages of a
// scanned PDF at 200 dpi, drawn one after the other, median of 3. The helper's part is its start,
// the reading of the file, and the rows coming back through a pipe.
//
//   draw_bench <file.pdf>

#include "draw/PageDrawing.h"
#include "platform/BoundedDrawing.h"
#include "platform/Vips.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <poppler.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

double median(int rounds, const std::function<bool()>& work) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!work()) std::fprintf(stderr, "a drawing failed\n");
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_bench <file.pdf>\n");
        return 2;
    }
    Vips::start();
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::string native = QFile::encodeName(path).toStdString();
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::vector<Page> pages = pageSizes(path, 200);
    if (pages.empty()) return 1;

    const double longSide = std::max(pages[0].width, pages[0].height);
    const Page thumb{std::max(1, int(pages[0].width * 240 / longSide)),
                     std::max(1, int(pages[0].height * 240 / longSide))};
    const double inside =
        median(15, [&] { return PageDrawing::draw(native, 0, thumb.width, thumb.height, sink); });
    const double helper =
        median(15, [&] { return BoundedDrawing::pdfPage(path, 0, thumb.width, thumb.height).has_value(); });
    std::printf("thumbnail: %.1f ms in the program, %.1f ms in the helper: %.1f ms more\n", inside, helper,
                helper - inside);

    const double allInside = median(3, [&] {
        for (int i = 0; i < int(pages.size()); ++i)
            if (!PageDrawing::draw(native, i, pages[size_t(i)].width, pages[size_t(i)].height, sink))
                return false;
        return true;
    });
    const double allHelper = median(3, [&] {
        for (int i = 0; i < int(pages.size()); ++i) {
            const auto page =
                BoundedDrawing::pdfPage(path, i, pages[size_t(i)].width, pages[size_t(i)].height);
            if (!page) return false;
            // The rows are read as the program reads them when it writes the page.
            page->copy_memory();
        }
        return true;
    });
    std::printf("%zu pages at 200 dpi: %.0f ms in the program, %.0f ms in the helper: %+.1f %%\n",
                pages.size(), allInside, allHelper, (allHelper / allInside - 1) * 100);
    ::close(sink);
    return 0;
}
