// A helper the fault-injection tests start as a separate process: it runs one engine writer under
// a file-size limit standing for a full disk, or races the engine for a name, and prints what
// happened as one line of JSON.
//
//   fault_writer write <file-size limit|-> <operation> <arguments…>
//     convert <source> <format> <into|-> <limit|-> <width|->
//     write   <source> <folder> <base> <format> <limit|-> <width|->
//     merge   <dest> <limit|-> <inputs…>
//     split   <source> <into|-> <beside|-> <limit|->
//     render  <source> <format> <into|-> <beside|-> <limit|-> <width|->
//     shrink  <source> <format> <limit|-> <width|-> <into|->   (PDFs under a limit are reduced)
//     copy    <folder> <dest|->          (a dropped folder converted to its own format)
//   → {"outputs":[…],"messages":[{"kind":"failure|warning","text":…}],"maxKB":n}
//
//   fault_writer race <folder> <name> <file|link:<target>|vanish>
//     Prints "ready", then waits for the engine's first hidden temporary file in folder and at
//     once puts a file or a symbolic link at name, or removes folder with everything in it.
//     Prints "took" when it got there first, "late" when the name was already taken.

#include "PeakMemory.h"
#include "SanitizerOptions.h"

#include "engine/ImageConverter.h"
#include "engine/Loc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace ImageConverter;

namespace {

std::optional<qint64> number(const QString& text) {
    if (text == QLatin1String("-")) return std::nullopt;
    return text.toLongLong();
}

std::optional<QString> place(const QString& text) {
    if (text == QLatin1String("-")) return std::nullopt;
    return text;
}

std::optional<int> width(const QString& text) {
    const auto value = number(text);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

ImageFormat format(const QString& word) {
    return ImageFormat::fromString(word).value();
}

JobOutcome failed(const ConversionError& error) {
    return {{}, {JobMessage::failure(error)}, {}};
}

JobOutcome run(const QStringList& a) {
    const QString& operation = a[0];
    try {
        if (operation == QLatin1String("convert"))
            return {{convert(a[1], format(a[2]),
                             {.destination = place(a[3]), .limit = number(a[4]), .width = width(a[5])})},
                    {},
                    {}};
        if (operation == QLatin1String("write")) {
            const vips::VImage image = orientedImage(a[1]);
            return {
                {write(image, outputName(a[2], a[3], format(a[4])), format(a[4]), number(a[5]), width(a[6]))},
                {},
                {}};
        }
        if (operation == QLatin1String("merge")) {
            std::vector<SourceImage> sources;
            for (const QString& input : a.mid(3))
                sources.push_back({input, std::nullopt});
            return combineIntoPdf(sources, {.limit = number(a[2]), .destination = place(a[1])});
        }
        if (operation == QLatin1String("split")) {
            const auto into = place(a[2]);
            const PageFiles pages = splitPdf(
                a[1],
                {.destination = into ? into : place(a[3]), .inPageFolder = !into, .limit = number(a[4])});
            return {pages.files, pages.warnings, {}};
        }
        if (operation == QLatin1String("render")) {
            const auto into = place(a[3]);
            const PageFiles pages = pdfToImages(a[1], format(a[2]),
                                                {.destination = into ? into : place(a[4]),
                                                 .inPageFolder = !into,
                                                 .limit = number(a[5]),
                                                 .width = width(a[6])});
            return {pages.files, {}, {}};
        }
        if (operation == QLatin1String("shrink")) {
            const Shrunk shrunk = shrink(
                a[1], format(a[2]),
                {.limit = number(a[3]), .width = width(a[4]), .destination = place(a[5]), .badged = false});
            JobOutcome outcome{{shrunk.path}, {}, {}};
            if (shrunk.warning) outcome.messages.push_back(*shrunk.warning);
            return outcome;
        }
        if (operation == QLatin1String("copy")) {
            JobRequest request;
            for (const SourceImage& source : expand({a[1]}))
                request.files.push_back(source);
            request.to = ImageFormat::png;
            request.destination = place(a[2]);
            return runJob(request);
        }
    } catch (const ConversionError& error) {
        return failed(error);
    }
    std::fprintf(stderr, "unknown operation %s\n", qPrintable(operation));
    std::exit(2);
}

void print(const JobOutcome& outcome) {
    QJsonArray outputs, messages;
    for (const QString& output : outcome.outputs)
        outputs.append(output);
    for (const JobMessage& message : outcome.messages)
        messages.append(
            QJsonObject{{"kind", message.isWarning() ? "warning" : "failure"}, {"text", message.text}});
    const QJsonObject result{{"outputs", outputs}, {"messages", messages}, {"maxKB", peakKB()}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
}

int write(const QStringList& a) {
    Loc::setLang(Lang::en);
    // Everything that probes or starts up is done before the disk fills.
    (void)ImageFormat::available();
    (void)svgRenderable();
    if (const auto limit = number(a[0])) {
        // A write past the limit then fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit size { rlim_t(*limit), rlim_t(*limit) };
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return 3;
    }
    print(run(a.mid(1)));
    return 0;
}

int race(const QString& folder, const QString& name, const QString& what) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE) < 0)
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd waiting{watch, POLLIN, 0};
        if (::poll(&waiting, 1, 60'000) <= 0) return 4;
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        bool started = false;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len && QByteArray(event->name).startsWith(".kelvara-")) started = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        if (started) break;
    }
    const QByteArray target = QFile::encodeName(folder + QStringLiteral("/") + name);
    bool took = true;
    if (what == QLatin1String("vanish")) {
        took = QDir(folder).removeRecursively();
    } else if (what.startsWith(QLatin1String("link:"))) {
        took = ::symlink(QFile::encodeName(what.mid(5)).constData(), target.constData()) == 0;
    } else {
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        took = fd >= 0 && ::write(fd, "racer", 5) == 5;
        if (fd >= 0) ::close(fd);
    }
    std::printf("%s\n", took ? "took" : "late");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("VIPS_WARNING", "0");
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() >= 3 && a[0] == QLatin1String("write")) return write(a.mid(1));
    if (a.size() == 4 && a[0] == QLatin1String("race")) return race(a[1], a[2], a[3]);
    std::fprintf(stderr, "usage: fault_writer write … | race …\n");
    return 2;
}
