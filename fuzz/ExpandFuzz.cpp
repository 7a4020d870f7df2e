// Folder expansion over generated trees. The input is a small program that builds a folder:
// files with image, PDF or other content, hidden files, subfolders, symbolic links (to files, to
// folders, dangling, to themselves), FIFOs; then the folder, some of its entries and a missing
// path are dropped. Whatever the tree, expansion ends, and it gives exactly the dropped loose
// items it supports and, for each dropped folder, exactly its visible regular files that are
// images or PDFs (and the supported names that are not UTF-8), in file-manager order.

#include "FuzzSupport.h"

#include "engine/ImageConverter.h"
#include "platform/NaturalOrder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ImageConverter;

namespace {

// What a file holds: a picture, a PDF, text, nothing, or bytes that only start like a picture.
const QByteArray contents[] = {
    QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\0'),
    QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"),
    QByteArray("just some text"),
    QByteArray(),
    QByteArray("\xff\xd8\xff\xe0", 4),
    QByteArray("BM"),
    QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>"),
};

// Reads the input from the front; past its end every read is 0.
class Reader {
public:
    Reader(const uint8_t* data, size_t size)
        : data(data)
        , size(size) {}
    bool atEnd() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    QByteArray bytes(size_t count) {
        const size_t n = std::min(count, size - std::min(at, size));
        QByteArray out(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        return out;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// A name made of the input's bytes: never empty, no "/" or NUL, never "." or "..".
QByteArray nameFrom(Reader& in) {
    QByteArray name = in.bytes(in.byte() % 16);
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name.isEmpty() || name == "." || name == "..") name.prepend('n');
    return name;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool isRegular(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// What a dropped folder must give: its visible entries that are regular files (also through a
// link), images or PDFs. A name that is not UTF-8 cannot be opened under its spelling: it is
// given when its extension is supported, to be reported as unreadable rather than left out.
// Read with the system's own listing, not the engine's.
std::multiset<QString> expectedChildren(const QString& folder) {
    std::multiset<QString> expected;
    DIR* listing = ::opendir(native(folder).constData());
    if (!listing) return expected;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.')) continue;
        const QString text = QFile::decodeName(name);
        const QString child = folder + QStringLiteral("/") + text;
        const bool spelled = QFile::encodeName(text) == name;
        if ((!spelled || isRegular(native(child))) && isSupported(child)) expected.insert(child);
    }
    ::closedir(listing);
    return expected;
}

// Builds the tree the input describes under root; returns the paths made, in order.
QStringList build(Reader& in, const QString& root) {
    QStringList made{root};
    QString current = root;
    for (int step = 0; step < 40 && !in.atEnd(); ++step) {
        const uint8_t op = in.byte();
        const QByteArray name = nameFrom(in);
        const QByteArray where = native(current) + "/" + name;
        switch (op % 8) {
        case 0:
        case 1: {
            // Only new files: opening a FIFO made earlier under this name would wait for a reader.
            const int fd =
                ::open(where.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            const QByteArray& content = contents[in.byte() % std::size(contents)];
            if (fd >= 0) {
                (void)!::write(fd, content.constData(), size_t(content.size()));
                ::close(fd);
            }
            break;
        }
        case 2:
            if (::mkdir(where.constData(), 0755) == 0) current = QFile::decodeName(where);
            break;
        case 3:
            current = root;
            break;
        case 4:
            (void)::symlink(native(made[in.byte() % made.size()]).constData(), where.constData());
            break;
        case 5:
            (void)::symlink((where + ".missing").constData(), where.constData());
            break;
        case 6:
            (void)::symlink(where.constData(), where.constData());
            break;
        case 7:
            (void)::mkfifo(where.constData(), 0644);
            break;
        }
        made.append(QFile::decodeName(where));
    }
    return made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const QString root = Fuzz::scratch() + QStringLiteral("/Drop");
    Fuzz::remove(root);
    QDir().mkpath(root);
    const QStringList made = build(in, root);

    // The drop: the folder, a few of the items made (a folder with a trailing "/" too) and a
    // path that does not exist.
    QStringList dropped{root};
    for (int i = 0; i < 4 && !in.atEnd(); ++i) {
        QString item = made[in.byte() % made.size()];
        if (in.byte() % 4 == 0) item += QStringLiteral("/");
        dropped.append(item);
    }
    dropped.append(root + QStringLiteral("/no such file.png"));

    const std::vector<SourceImage> sources = expand(dropped);

    size_t at = 0;
    for (const QString& url : dropped) {
        struct stat info {};
        if (::stat(native(url).constData(), &info) != 0) {
            // A name that is not UTF-8 no longer opens under its spelling; a supported one is
            // kept, to be reported as unreadable.
            if (url.contains(QChar::ReplacementCharacter) && isSupported(url)) {
                Fuzz::require(at < sources.size() && sources[at].path == url && !sources[at].folder,
                              "a loose item with an unspellable name is kept in its place", url);
                ++at;
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            // A loose item is kept exactly when it is supported.
            if (isSupported(url)) {
                Fuzz::require(at < sources.size() && sources[at].path == url && !sources[at].folder,
                              "a supported loose item is kept in its place", url);
                ++at;
            }
            continue;
        }
        // The folder's block: as many inputs as it has images and PDFs (the same folder dropped
        // twice in a row gives two blocks alike).
        const QString folder = url.endsWith(QLatin1Char('/')) && url.size() > 1 ? url.chopped(1) : url;
        const std::multiset<QString> expected = expectedChildren(folder);
        std::multiset<QString> given;
        QString previous;
        for (size_t n = 0; n < expected.size() && at < sources.size() && sources[at].folder == url;
             ++n, ++at) {
            const QString& child = sources[at].path;
            Fuzz::require(child.startsWith(folder + QStringLiteral("/")) &&
                              !child.mid(folder.size() + 1).contains(QLatin1Char('/')),
                          "a folder gives only what lies directly inside it", child);
            const QString name = ConversionError::fileName(child);
            Fuzz::require(previous.isNull() || !NaturalOrder::less(name, previous),
                          "a folder's files come in file-manager order", previous + " / " + name);
            previous = name;
            given.insert(child);
        }
        Fuzz::require(given == expected, "a folder gives exactly its visible regular images and PDFs",
                      folder);
    }
    Fuzz::require(at == sources.size(), "nothing but the dropped items and their folders' files");
    Fuzz::require(isFolder(root), "the dropped folder is still there");
    return 0;
}
