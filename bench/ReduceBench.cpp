// The engine's side of the PDF reduction case: one PDF brought under a limit into a new file.
//
//   reduce_bench <source.pdf> <output.pdf> <limit bytes>

#include "engine/ImageConverter.h"
#include "platform/Vips.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: reduce_bench <source.pdf> <output.pdf> <limit bytes>\n");
        return 2;
    }
    Vips::start();
    const auto message = ImageConverter::reducePdf(QString::fromLocal8Bit(argv[1]),
                                                   QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]));
    if (message) std::printf("%s\n", qPrintable(message->text));
    return message && !message->isWarning() ? 1 : 0;
}
