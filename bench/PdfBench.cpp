// The engine's side of the PDF cases.
//
//   pdf_bench merge <out folder> <files...>     the files merged into one PDF
//   pdf_bench split <file.pdf> <out folder>     one PDF per page
//   pdf_bench split-work <file.pdf> <out folder>
//       the same after the engine's warm-up, as in the running app; prints the split's own
//       milliseconds
//   pdf_bench render <file.pdf> <out folder>    every page to PNG at 200 dpi

#include "engine/EngineWarmUp.h"
#include "engine/ImageConverter.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mode = argc > 3 ? QString(argv[1]) : QString();
    if (mode == "merge") {
        QStringList files;
        for (int i = 3; i < argc; ++i)
            files.append(QString::fromLocal8Bit(argv[i]));
        const auto result = ImageConverter::imagesToPdf(
            files, {QString::fromLocal8Bit(argv[2]), "merged", {}, "pdf"}, std::nullopt);
        return result.path && result.messages.empty() ? 0 : 1;
    }
    if (mode == "split") {
        ImageConverter::splitPdf(QString::fromLocal8Bit(argv[2]),
                                 {.destination = QString::fromLocal8Bit(argv[3]), .inPageFolder = false});
        return 0;
    }
    if (mode == "split-work") {
        EngineWarmUp::run();
        const auto start = std::chrono::steady_clock::now();
        ImageConverter::splitPdf(QString::fromLocal8Bit(argv[2]),
                                 {.destination = QString::fromLocal8Bit(argv[3]), .inPageFolder = false});
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%.1f\n", took.count());
        return 0;
    }
    if (mode == "render") {
        ImageConverter::pdfToImages(QString::fromLocal8Bit(argv[2]), ImageFormat::png,
                                    {.destination = QString::fromLocal8Bit(argv[3]), .inPageFolder = false});
        return 0;
    }
    std::fprintf(stderr,
                 "usage: pdf_bench merge <out folder> <files...> | split|render <file.pdf> <out folder>\n");
    return 2;
}
