// A helper the HEIC encoder's tests start: encodes a width × height picture with the given
// quality, allowed only the given megabytes of address space beyond what it holds once the
// picture is made, and prints "encoded <bytes>" or "failed <message>".
//
//   heic_under_limit <width> <height> <quality> <megabytes>

#include "platform/HeifEncoder.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

// The address space this process holds now, in bytes.
rlim_t addressSpace() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toLongLong()) << 10;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 || VIPS_INIT(argv[0]) != 0) return 2;
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), quality = std::atoi(argv[3]);
    const rlim_t extra = rlim_t(std::atoll(argv[4])) << 20;
    const vips::VImage x = vips::VImage::xyz(width, height)[0], y = vips::VImage::xyz(width, height)[1];
    const vips::VImage picture =
        vips::VImage::bandjoin({x % 251, y % 241, (x + y) % 239})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .copy_memory();
    const struct rlimit limit { addressSpace() + extra, addressSpace() + extra };
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    try {
        const QByteArray bytes = HeifEncoder::encode(picture, quality);
        std::printf("encoded %lld\n", static_cast<long long>(bytes.size()));
    } catch (const vips::VError& error) {
        std::printf("failed %s\n", error.what());
    }
    return 0;
}
