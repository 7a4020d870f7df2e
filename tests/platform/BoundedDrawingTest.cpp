// The resident drawing helpers: pages drawn one after another by helpers that stay running, two
// callers at once each with a helper of its own, a helper that failed replaced by a new one, a
// document kept open only while its file stays the same, and helpers that end with the program.

#include "platform/BoundedDrawing.h"
#include "HelperProcesses.h"
#include "platform/Vips.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

// One page of 100 × 100 points filled with one colour ("1 0 0" is red); padding after the
// drawing changes the file's size and nothing else.
QByteArray filledPage(const QByteArray& colour, const QByteArray& content = {}) {
    const QByteArray drawing = content.isEmpty() ? colour + " rg 0 0 100 100 re f" : content;
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + QByteArray::number(drawing.size()) + " >>\nstream\n" + drawing + "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n", xref = "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype start = pdf.size();
    return pdf + xref + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(start) +
           "\n%%EOF\n";
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The colour at the middle of page 0 drawn at 64 × 64 under the limits, as "r g b"; empty when
// nothing is drawn.
QString drawnColour(const QString& path, const BoundedDrawing::Limits& limits = {}) {
    const auto page = BoundedDrawing::pdfPage(path, 0, 64, 64, limits);
    if (!page) return {};
    const std::vector<double> pixel = page->getpoint(32, 32);
    QStringList parts;
    for (double value : pixel)
        parts << QString::number(int(value));
    return parts.join(' ');
}

// The page helpers this process runs now, by process number.
std::set<pid_t> pageHelpers() {
    return helperProcesses(QStringLiteral("kelvara-draw"));
}

bool running(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    return !line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

class BoundedDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vips::start();
        ASSERT_TRUE(dir.isValid());
    }
    QString at(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(BoundedDrawingTest, twoCallersDrawAtOnceEachFromItsOwnHelper) {
    write(at("red.pdf"), filledPage("1 0 0"));
    write(at("blue.pdf"), filledPage("0 0 1"));
    std::atomic<int> wrong = 0;
    auto drawMany = [&](const QString& path, const QString& colour) {
        for (int n = 0; n < 12; ++n)
            if (drawnColour(path) != colour) ++wrong;
    };
    std::thread red(drawMany, at("red.pdf"), QStringLiteral("255 0 0"));
    std::thread blue(drawMany, at("blue.pdf"), QStringLiteral("0 0 255"));
    red.join();
    blue.join();
    EXPECT_EQ(wrong, 0);
    // Two callers needed two helpers at most, and both wait idle for the next drawings.
    const std::set<pid_t> helpers = pageHelpers();
    EXPECT_GE(helpers.size(), 1u);
    EXPECT_LE(helpers.size(), 2u);

    // A helper draws one page after another: the next drawings need no new one.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(drawnColour(at(n % 2 ? "red.pdf" : "blue.pdf")), n % 2 ? "255 0 0" : "0 0 255");
    EXPECT_EQ(pageHelpers(), helpers);
}

TEST_F(BoundedDrawingTest, aHelperThatFailedIsKilledAndTheNextDrawingWorks) {
    // Three million saved graphics states: the renderer keeps every one, well past the limit.
    QByteArray saves;
    for (int n = 0; n < 3'000'000; ++n)
        saves += "q ";
    write(at("saves.pdf"), filledPage({}, saves));
    write(at("red.pdf"), filledPage("1 0 0"));
    // New limits: helpers under the old ones draw no more.
    const BoundedDrawing::Limits tight{.memoryBytes = qint64(512) << 20,
                                       .processorTime = std::chrono::seconds(3),
                                       .deadline = std::chrono::milliseconds(60'000)};
    ASSERT_EQ(drawnColour(at("red.pdf"), tight), "255 0 0");
    const std::set<pid_t> before = pageHelpers();
    ASSERT_EQ(before.size(), 1u);
    // The helper runs under the limits: its whole memory, no core files, and the processor time
    // of one drawing from what it used so far, under a hard limit it cannot raise.
    const pid_t helper = *before.begin();
    EXPECT_EQ(limitOf(helper, "Max address space"),
              std::make_pair(QByteArray("536870912"), QByteArray("536870912")));
    EXPECT_EQ(limitOf(helper, "Max core file size"), std::make_pair(QByteArray("0"), QByteArray("0")));
    const auto [softCpu, hardCpu] = limitOf(helper, "Max cpu time");
    EXPECT_GE(softCpu.toInt(), 3);
    EXPECT_LE(softCpu.toInt(), 4);
    EXPECT_EQ(hardCpu, "306");

    EXPECT_EQ(drawnColour(at("saves.pdf"), tight), QString());
    EXPECT_FALSE(running(*before.begin()));
    EXPECT_EQ(drawnColour(at("red.pdf"), tight), "255 0 0");
    const std::set<pid_t> after = pageHelpers();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(*after.begin(), *before.begin());

    // Nor does a page that is no page, or a file that is no PDF, leave a helper behind.
    write(at("text.pdf"), "not a PDF at all");
    EXPECT_EQ(drawnColour(at("text.pdf"), tight), QString());
    EXPECT_EQ(BoundedDrawing::pdfPage(at("red.pdf"), 3, 64, 64, tight), std::nullopt);
    EXPECT_EQ(drawnColour(at("missing.pdf"), tight), QString());
    EXPECT_EQ(drawnColour(at("red.pdf"), tight), "255 0 0");
    ASSERT_EQ(pageHelpers().size(), 1u);

    // A helper killed from outside while it waited is not lent again.
    const pid_t idle = *pageHelpers().begin();
    ::kill(idle, SIGKILL);
    while (running(idle))
        std::this_thread::yield();
    EXPECT_EQ(drawnColour(at("red.pdf"), tight), "255 0 0");
}

TEST_F(BoundedDrawingTest, aFileChangedBetweenPagesDrawsItsNewContent) {
    write(at("page.pdf"), filledPage("1 0 0"));
    EXPECT_EQ(drawnColour(at("page.pdf")), "255 0 0");
    EXPECT_EQ(drawnColour(at("page.pdf")), "255 0 0");

    // Replaced by another file of the very same size.
    write(at("next.pdf"), filledPage("0 0 1"));
    ASSERT_EQ(QFileInfo(at("next.pdf")).size(), QFileInfo(at("page.pdf")).size());
    ASSERT_EQ(::rename(QFile::encodeName(at("next.pdf")), QFile::encodeName(at("page.pdf"))), 0);
    EXPECT_EQ(drawnColour(at("page.pdf")), "0 0 255");

    // Rewritten where it is.
    write(at("page.pdf"), filledPage("0 1 0", "0 1 0 rg 0 0 100 100 re f % longer"));
    EXPECT_EQ(drawnColour(at("page.pdf")), "0 255 0");

    // Gone, then back.
    QFile::remove(at("page.pdf"));
    EXPECT_EQ(drawnColour(at("page.pdf")), QString());
    write(at("page.pdf"), filledPage("1 0 0"));
    EXPECT_EQ(drawnColour(at("page.pdf")), "255 0 0");
}

// Run again in a process of its own, which draws and then is killed without a chance to close
// anything: its helpers end anyway.
TEST_F(BoundedDrawingTest, helpersEndWithTheProgram) {
    if (qEnvironmentVariableIsSet("KELVARA_DRAWING_CHILD")) {
        write(at("red.pdf"), filledPage("1 0 0"));
        QByteArray saves;
        for (int n = 0; n < 3'000'000; ++n)
            saves += "q ";
        write(at("saves.pdf"), filledPage({}, saves));
        // One helper in the middle of a drawing that would go on for seconds, and one idle.
        std::thread busy([&] { drawnColour(at("saves.pdf")); });
        while (pageHelpers().size() < 2)
            ASSERT_EQ(drawnColour(at("red.pdf")), "255 0 0");
        for (pid_t pid : pageHelpers())
            std::printf("helper %d\n", int(pid));
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
        busy.join();
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVARA_DRAWING_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=BoundedDrawingTest.helpersEndWithTheProgram")});
    ASSERT_TRUE(child.waitForFinished(120'000));
    std::vector<pid_t> helpers;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("helper ")) helpers.push_back(pid_t(line.mid(7).toInt()));
    ASSERT_EQ(helpers.size(), 2u);
    for (pid_t pid : helpers) {
        while (running(pid))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(running(pid));
    }
}
