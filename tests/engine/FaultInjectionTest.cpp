// Every writer of the engine meets a full disk, a destination it may not write into, a
// destination that goes away while it writes, a name another process takes between the choice
// and the write, and a dangling link at the name it would choose. Whatever happens, the sources
// stay as they were, nothing half-written or temporary is left, nothing that was there changes,
// and the failure names the file it concerns with the right message.

#include "engine/ImageConverter.h"

#include "Fixtures.h"
#include "TestSupport.h"
#include "WriterProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <map>

#include <unistd.h>

using namespace ImageConverter;

namespace {

// Everything under a folder, links not followed: "file:" and the bytes, "folder", or "link:" and
// where it points.
using Tree = std::map<QString, QByteArray>;

Tree snapshot(const QString& root) {
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(root).relativeFilePath(path);
        if (info.isSymLink())
            tree[relative] = "link:" + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            tree[relative] = "folder";
        else
            tree[relative] = "file:" + Fixtures::read(path);
    }
    return tree;
}

// Another process that waits for the engine's first hidden temporary file in a folder and then at
// once takes a name there (with a file, or a link), or removes the whole folder.
class Racer {
public:
    Racer(const QString& folder, const QString& name, const QString& what) {
        process.start(faultWriter(), {"race", folder, name, what});
        process.waitForReadyRead(30'000);
        ready = process.readLine().trimmed() == "ready";
    }
    // "took" when it got in before the engine finished.
    QString finish() {
        process.waitForFinished(30'000);
        return QString::fromLatin1(process.readAllStandardOutput().trimmed());
    }
    bool ready = false;

private:
    QProcess process;
};

enum class Fault { none, fullDisk, readOnly, vanishes, raced, racedByLink, danglingLink };

const char* nameOf(Fault fault) {
    switch (fault) {
    case Fault::none:
        return "none";
    case Fault::fullDisk:
        return "a full disk";
    case Fault::readOnly:
        return "a destination that cannot be written";
    case Fault::vanishes:
        return "a destination that vanishes while written";
    case Fault::raced:
        return "a name taken by another process";
    case Fault::racedByLink:
        return "a name taken by another process's link";
    case Fault::danglingLink:
        return "a dangling link at the name";
    }
    return "";
}

// One of the engine's writers, with what it makes and says under each fault. Paths are relative
// to the test folder; "%1" in the arguments is the test folder.
struct Writer {
    const char* name;
    std::function<void(const QString& dir)> sources;
    QStringList arguments;
    // What the writer puts in "out" when nothing is in the way.
    QStringList written;
    // The first name it picks there, and what it writes instead when that name is already taken.
    QString first;
    QStringList writtenWhenTaken;
    // The failure when another process takes the name after the writer chose it; none when the
    // writer then takes the next free name and writes writtenWhenTaken.
    QStringList raced;
    QStringList fullDisk;
    QStringList readOnly;
    QStringList vanished;
    // What stays of a failed run (the output folder of a dropped folder is kept by design).
    QStringList keptOnFailure = {};
    // Whether it writes through a hidden temporary file in "out", which the racers wait for.
    bool temporary = true;
};

void photo(const QString& path) {
    Fixtures::image(path, 96, 64);
}

void noise(const QString& path) {
    vips::VImage::gaussnoise(600, 400, vips::VImage::option()->set("sigma", 40.0))
        .cast(VIPS_FORMAT_UCHAR)
        .write_to_file(QFile::encodeName(path).constData());
}

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"image conversion",
         [](const QString& d) { photo(d + "/src/photo.png"); },
         {"convert", "%1/src/photo.png", "jpeg", "%1/out", "-", "-"},
         {"photo.jpg"},
         "photo.jpg",
         {"photo 2.jpg"},
         {},
         {"Can't save: photo.jpg"},
         {"Can't create the save location: photo.jpg"},
         {"Can't save: photo.jpg"}},
        {"image conversion under a limit",
         [](const QString& d) { noise(d + "/src/noise.png"); },
         {"convert", "%1/src/noise.png", "webp", "%1/out", "60000", "-"},
         {"noise.webp"},
         "noise.webp",
         {"noise 2.webp"},
         {},
         {"Can't save: noise.webp"},
         {"Can't save: noise.webp"},
         {"Can't save: noise.webp"}},
        {"image conversion to a width",
         [](const QString& d) { photo(d + "/src/photo.png"); },
         {"convert", "%1/src/photo.png", "gif", "%1/out", "-", "50"},
         {"photo.gif"},
         "photo.gif",
         {"photo 2.gif"},
         {},
         {"Can't save: photo.gif"},
         {"Can't save: photo.gif"},
         {"Can't save: photo.gif"}},
        {"writing an image under a limit",
         [](const QString& d) { noise(d + "/src/noise.png"); },
         {"write", "%1/src/noise.png", "%1/out", "page 1", "jpeg", "30000", "300"},
         {"page 1.jpg"},
         "page 1.jpg",
         {"page 1 2.jpg"},
         {},
         {"Can't save: page 1.jpg"},
         {"Can't save: page 1.jpg"},
         {"Can't save: page 1.jpg"}},
        {"merge",
         [](const QString& d) {
             photo(d + "/src/a.png");
             Fixtures::image(d + "/src/b.jpg", 80, 60);
             Fixtures::pdf(d + "/src/c.pdf", 2);
         },
         {"merge", "%1/out", "-", "%1/src/a.png", "%1/src/b.jpg", "%1/src/c.pdf"},
         {"a and 2 more.pdf"},
         "a and 2 more.pdf",
         {"a and 2 more 2.pdf"},
         {},
         {"Can't save: a and 2 more.pdf"},
         {"Can't create the save location: a and 2 more.pdf"},
         {"Can't save: a and 2 more.pdf"}},
        {"split",
         [](const QString& d) { Fixtures::pdf(d + "/src/doc.pdf", 3); },
         {"split", "%1/src/doc.pdf", "%1/out", "-", "-"},
         {"doc 1.pdf", "doc 2.pdf", "doc 3.pdf"},
         "doc 1.pdf",
         {"doc 1 2.pdf", "doc 2.pdf", "doc 3.pdf"},
         {},
         {"Can't save: doc 1.pdf"},
         {"Can't save: doc 1.pdf"},
         {"Can't save: doc 1.pdf"}},
        {"split into a page folder",
         [](const QString& d) { Fixtures::pdf(d + "/src/doc.pdf", 3); },
         {"split", "%1/src/doc.pdf", "-", "%1/out", "-"},
         {"doc (PDF)", "doc (PDF)/1.pdf", "doc (PDF)/2.pdf", "doc (PDF)/3.pdf"},
         "doc (PDF)",
         {"doc (PDF) 2", "doc (PDF) 2/1.pdf", "doc (PDF) 2/2.pdf", "doc (PDF) 2/3.pdf"},
         {},
         {"Can't save: 1.pdf"},
         {"Can't create the save location: doc (PDF)"},
         {},
         {},
         false},
        {"render",
         [](const QString& d) { Fixtures::pdf(d + "/src/doc.pdf", 3, 200, 100); },
         {"render", "%1/src/doc.pdf", "png", "%1/out", "-", "-", "-"},
         {"doc 1.png", "doc 2.png", "doc 3.png"},
         "doc 1.png",
         {"doc 1 2.png", "doc 2.png", "doc 3.png"},
         {},
         {"Can't save: doc 1.png"},
         {"Can't create the save location: doc 1.png"},
         {"Can't save: doc 1.png"}},
        {"render into a page folder",
         [](const QString& d) { Fixtures::pdf(d + "/src/doc.pdf", 3, 200, 100); },
         {"render", "%1/src/doc.pdf", "jpeg", "-", "%1/out", "50000", "-"},
         {"doc (JPG·50 KB)", "doc (JPG·50 KB)/1.jpg", "doc (JPG·50 KB)/2.jpg", "doc (JPG·50 KB)/3.jpg"},
         "doc (JPG·50 KB)",
         {"doc (JPG·50 KB) 2", "doc (JPG·50 KB) 2/1.jpg", "doc (JPG·50 KB) 2/2.jpg",
          "doc (JPG·50 KB) 2/3.jpg"},
         {},
         {"Can't save: 1.jpg"},
         {"Can't create the save location: doc (JPG·50 KB)"},
         {},
         {},
         false},
        {"PDF reduction",
         [](const QString& d) {
             Fixtures::photoPdf(d + "/src/photos.pdf", {.pages = 2, .imageWidth = 700, .imageHeight = 500});
         },
         {"shrink", "%1/src/photos.pdf", "pdf", "400000", "-", "%1/out"},
         {"photos.pdf"},
         "photos.pdf",
         {"photos 2.pdf"},
         {"Can't save: photos.pdf"},
         {"Can't save: photos.pdf"},
         {"Can't save: photos.pdf"},
         {"Can't save: photos.pdf"}},
        {"copy of a dropped folder's file",
         [](const QString& d) {
             QDir(d).mkpath("src/drop");
             photo(d + "/src/drop/a.png");
             photo(d + "/src/drop/b.png");
         },
         {"copy", "%1/src/drop", "%1/out"},
         {"drop (PNG)", "drop (PNG)/a.png", "drop (PNG)/b.png"},
         "drop (PNG)",
         {"drop (PNG) 2", "drop (PNG) 2/a.png", "drop (PNG) 2/b.png"},
         {},
         {"Can't save: a.png", "Can't save: b.png"},
         {"Can't create the save location: drop (PNG)", "Can't create the save location: drop (PNG)"},
         {},
         {"drop (PNG)"},
         false},
    };
    return all;
}

class FaultInjection : public ::testing::TestWithParam<size_t> {
protected:
    const Writer& writer() const { return writers()[GetParam()]; }

    // Runs the writer once under the fault and checks what it left. False when a racer came too
    // late to make the fault happen (the writer was done already); nothing is checked then.
    bool check(Fault fault) {
        SCOPED_TRACE(nameOf(fault));
        const Writer& w = writer();
        QTemporaryDir dir;
        const QString out = dir.path() + "/out";
        QDir(dir.path()).mkpath("out");
        QDir(dir.path()).mkpath("src");
        w.sources(dir.path());
        QStringList arguments;
        for (const QString& argument : w.arguments)
            arguments.append(QString(argument).replace("%1", dir.path()));

        if (fault == Fault::danglingLink) {
            EXPECT_EQ(::symlink(QFile::encodeName(dir.path() + "/elsewhere/gone").constData(),
                                QFile::encodeName(out + "/" + w.first).constData()),
                      0);
        }
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (fault == Fault::readOnly) {
            readOnly = std::make_unique<ReadOnlyFolder>(out);
            if (!readOnly->holds()) {
                unavailable = "cannot take write access away here";
                return true;
            }
        }
        std::unique_ptr<Racer> racer;
        if (fault == Fault::raced) racer = std::make_unique<Racer>(out, w.first, "file");
        if (fault == Fault::racedByLink)
            racer = std::make_unique<Racer>(out, w.first, "link:" + dir.path() + "/victim");
        if (fault == Fault::vanishes) racer = std::make_unique<Racer>(out, QString(), "vanish");
        if (racer && !racer->ready) {
            ADD_FAILURE() << "the racer did not start";
            return true;
        }

        const Tree before = snapshot(dir.path());
        const WriterRun outcome =
            runWriter(arguments, fault == Fault::fullDisk ? std::optional<qint64>(100) : std::nullopt);
        // A racer that found the name taken, or a folder removed after the writer had finished
        // (it then reports success), came too late.
        if (racer && (racer->finish() != "took" || (fault == Fault::vanishes && outcome.failures.isEmpty())))
            return false;
        readOnly.reset();
        const Tree after = snapshot(dir.path());

        // What was there is there as it was; only the folder that vanished is gone.
        for (const auto& [path, content] : before) {
            if (fault == Fault::vanishes && (path == "out" || path.startsWith("out/"))) continue;
            EXPECT_EQ(after.count(path) ? after.at(path) : QByteArray("(gone)"), content)
                << path.toStdString();
        }
        // What is new is exactly what the writer wrote, and the racer's own file or link.
        QStringList expected, failures;
        switch (fault) {
        case Fault::none:
            expected = w.written;
            break;
        case Fault::raced:
        case Fault::racedByLink:
            if (w.raced.isEmpty()) expected = w.writtenWhenTaken;
            expected.append(w.first);
            failures = w.raced;
            break;
        case Fault::danglingLink:
            expected = w.writtenWhenTaken;
            break;
        case Fault::fullDisk:
            expected = w.keptOnFailure;
            failures = w.fullDisk;
            break;
        case Fault::readOnly:
            failures = w.readOnly;
            break;
        case Fault::vanishes:
            failures = w.vanished;
            break;
        }
        QStringList added;
        for (const auto& [path, content] : after)
            if (!before.count(path)) added.append(path.mid(4));
        expected.sort();
        added.sort();
        EXPECT_EQ(added, expected);
        for (const auto& [path, content] : after) {
            EXPECT_FALSE(QFileInfo(path).fileName().startsWith(".kelvara-")) << path.toStdString();
        }
        if (fault == Fault::raced) {
            EXPECT_EQ(after.at("out/" + w.first), "file:racer");
        }
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/victim"));
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/elsewhere/gone"));
        if (fault == Fault::vanishes && outcome.failures != failures) {
            // A writer of several files fails at whichever file the folder vanished under; the
            // files before it are taken back all the same.
            QStringList named = failures;
            for (const QString& other : w.written) {
                named = failures;
                named.replaceInStrings(QFileInfo(w.first).fileName(), QFileInfo(other).fileName());
                if (outcome.failures == named) break;
            }
            EXPECT_EQ(outcome.failures, named);
        } else {
            EXPECT_EQ(outcome.failures, failures);
        }
        EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.join(" | ").toStdString();
        QStringList outputs;
        for (const QString& output : outcome.outputs)
            outputs.append(QDir(out).relativeFilePath(output));
        for (const QString& output : outputs) {
            EXPECT_TRUE(expected.contains(output)) << output.toStdString();
        }
        return true;
    }

    // A race is run again until the other process gets in before the writer is done: on a fast
    // disk a writer that publishes bytes it already holds may finish first.
    bool race(Fault fault) {
        for (int attempt = 0; attempt < 6; ++attempt)
            if (check(fault)) return true;
        unavailable = "the writer was done each time before the other process got in";
        return false;
    }

    // Why a fault could not be brought about here.
    QString unavailable;
};

} // namespace

TEST_P(FaultInjection, nothingInTheWay) {
    check(Fault::none);
}

TEST_P(FaultInjection, aFullDisk) {
    check(Fault::fullDisk);
}

TEST_P(FaultInjection, aDestinationThatCannotBeWritten) {
    check(Fault::readOnly);
    if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
}

TEST_P(FaultInjection, aDanglingLinkAtTheName) {
    check(Fault::danglingLink);
}

// The races need a writer that goes through a hidden temporary file in the destination: the
// other process waits for it.
class RacedWriter : public FaultInjection {};

TEST_P(RacedWriter, aNameTakenByAnotherProcess) {
    race(Fault::raced);
    race(Fault::racedByLink);
    if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
}

TEST_P(RacedWriter, aDestinationThatVanishesWhileWritten) {
    race(Fault::vanishes);
    if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
}

namespace {

std::string testName(const ::testing::TestParamInfo<size_t>& info) {
    QString name = QString::fromUtf8(writers()[info.param].name);
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return name.toStdString();
}

std::vector<size_t> writersThrough(bool temporary) {
    std::vector<size_t> found;
    for (size_t i = 0; i < writers().size(); ++i)
        if (!temporary || writers()[i].temporary) found.push_back(i);
    return found;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryWriter, FaultInjection, ::testing::ValuesIn(writersThrough(false)), testName);
INSTANTIATE_TEST_SUITE_P(EveryWriter, RacedWriter, ::testing::ValuesIn(writersThrough(true)), testName);

namespace {

// A batch whose destination turns read-only, or vanishes, after its first step.
struct MidBatch {
    const char* name;
    std::function<void(const QString& dir)> sources;
    std::function<JobRequest(const QString& dir)> request;
    // What the first step wrote, and the failures of the rest.
    QStringList written;
    QStringList readOnly;
    QStringList vanished;
};

const std::vector<MidBatch>& midBatches() {
    static const std::vector<MidBatch> all = {
        {"images converted one by one",
         [](const QString& d) {
             for (const char* name : {"1.png", "2.png", "3.png"})
                 photo(d + "/src/" + name);
         },
         [](const QString& d) {
             return JobRequest{{{d + "/src/1.png", {}}, {d + "/src/2.png", {}}, {d + "/src/3.png", {}}},
                               ImageFormat::jpeg,
                               PageMode::separate,
                               {},
                               {},
                               {},
                               d + "/out"};
         },
         {"1.jpg"},
         {"Can't create the save location: 2.jpg", "Can't create the save location: 3.jpg"},
         {"Can't create the save location: 2.jpg", "Can't create the save location: 3.jpg"}},
        {"PDFs split one after the other",
         [](const QString& d) {
             Fixtures::pdf(d + "/src/a.pdf", 1);
             Fixtures::pdf(d + "/src/b.pdf", 3);
         },
         [](const QString& d) {
             return JobRequest{{{d + "/src/a.pdf", {}}, {d + "/src/b.pdf", {}}},
                               ImageFormat::png,
                               PageMode::separate,
                               {},
                               {},
                               {},
                               d + "/out"};
         },
         {"a.png"},
         {"Can't create the save location: b (PNG)"},
         {"Can't create the save location: b (PNG)"}},
        {"a merge",
         [](const QString& d) {
             photo(d + "/src/a.png");
             Fixtures::pdf(d + "/src/b.pdf", 2);
         },
         [](const QString& d) {
             return JobRequest{{{d + "/src/a.png", {}}, {d + "/src/b.pdf", {}}},
                               ImageFormat::pdf,
                               PageMode::combined,
                               {},
                               {},
                               {},
                               d + "/out"};
         },
         {},
         // The merge's own hidden file is made before its first input: a folder that cannot be
         // written afterwards keeps it, and nothing can take it away. Only the vanishing is run.
         {},
         {"Can't save: a and 1 more.pdf"}},
    };
    return all;
}

} // namespace

TEST(FaultInjectionMidBatch, aDestinationThatTurnsReadOnlyOrVanishesAfterTheFirstStep) {
    const LangScope english(Lang::en);
    for (const MidBatch& batch : midBatches()) {
        for (const bool vanishes : {false, true}) {
            if (!vanishes && batch.readOnly.isEmpty()) continue;
            SCOPED_TRACE(std::string(batch.name) +
                         (vanishes ? ", destination vanishes" : ", turns read-only"));
            QTemporaryDir dir;
            QDir(dir.path()).mkpath("src");
            QDir(dir.path()).mkpath("out");
            batch.sources(dir.path());
            const Tree sources = snapshot(dir.path() + "/src");
            std::unique_ptr<ReadOnlyFolder> readOnly;
            bool holds = true;
            const JobOutcome outcome = runJob(batch.request(dir.path()), [&](int step) {
                if (step != 1) return;
                if (vanishes) {
                    QDir(dir.path() + "/out").removeRecursively();
                } else {
                    readOnly = std::make_unique<ReadOnlyFolder>(dir.path() + "/out");
                    holds = readOnly->holds();
                }
            });
            readOnly.reset();
            if (!holds) GTEST_SKIP() << "cannot take write access away here";
            QStringList failures;
            for (const JobMessage& message : outcome.messages)
                failures.append(message.text);
            EXPECT_EQ(failures, vanishes ? batch.vanished : batch.readOnly);
            EXPECT_EQ(snapshot(dir.path() + "/src"), sources);
            QStringList left;
            for (const auto& [path, content] : snapshot(dir.path()))
                if (path.startsWith("out/")) left.append(path.mid(4));
            EXPECT_EQ(left, vanishes ? QStringList() : batch.written);
            QStringList outputs;
            for (const QString& output : outcome.outputs)
                outputs.append(QDir(dir.path() + "/out").relativeFilePath(output));
            EXPECT_EQ(outputs, batch.written);
        }
    }
}
