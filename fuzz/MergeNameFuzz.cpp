// The cleaner of the name typed for a merged PDF. The input's first byte says how the rest is
// read: as UTF-8, or as raw UTF-16 (lone surrogates and all). Whatever is typed, the cleaned name
// is none or one path component that is not "." or "..", holds no control character, has no
// blanks at either end, fits 200 bytes, and with ".pdf" after it names a file that can be made
// right inside the destination folder.

#include "FuzzSupport.h"

#include "order/MergeOrder.h"
#include "platform/OutputFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString typedText(const uint8_t* data, size_t size) {
    if (size > 0 && data[0] == 1) {
        // Copied out: the input's bytes need not be aligned for UTF-16 units.
        std::vector<char16_t> units((size - 1) / 2);
        if (units.empty()) return QString::fromUtf16(u"", 0);
        std::memcpy(units.data(), data + 1, units.size() * sizeof(char16_t));
        return QString::fromUtf16(units.data(), qsizetype(units.size()));
    }
    const size_t skip = size > 0 && data[0] == 0 ? 1 : 0;
    return QString::fromUtf8(Fuzz::bytesOf(data + skip, size - skip));
}

bool isBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString typed = typedText(data, size);
    const std::optional<QString> cleaned = MergeOrder::cleanName(typed);
    if (!cleaned) return 0;
    const QString& name = *cleaned;

    Fuzz::require(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."),
                  "a cleaned name is a name", typed);
    Fuzz::require(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char(':')),
                  "a cleaned name has no separator", name);
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        Fuzz::require(u >= 0x20 && !(u >= 0x7f && u <= 0x9f) && u != 0x2028 && u != 0x2029,
                      "a cleaned name has no control character", typed);
    }
    Fuzz::require(!isBlank(name.front()) && !isBlank(name.back()), "a cleaned name has no blanks at its ends",
                  name);
    const QByteArray bytes = QFile::encodeName(name + QStringLiteral(".pdf"));
    Fuzz::require(bytes.size() <= 204, "a cleaned name fits 200 bytes",
                  QStringLiteral("%1 bytes: ").arg(bytes.size() - 4) + name);

    // The file itself, made and found right in the folder.
    const QString folder = Fuzz::scratch() + QStringLiteral("/names");
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder) + '/' + bytes;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    Fuzz::require(fd >= 0, "a cleaned name makes a file",
                  name + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    const QStringList made = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    Fuzz::require(made.size() == 1, "the file is right inside the folder", name);
    ::unlink(path.constData());
    return 0;
}
