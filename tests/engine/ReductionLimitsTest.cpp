// Hostile PDFs against the size reduction step: every page's text, drawing and image placement is
// read within the bounds any drawing of outside content keeps, and a page that cannot be read
// within them fails the file as unreadable, never a blank page written as a success.

#include "engine/ImageConverter.h"
#include "platform/ImagePlacement.h"

#include "Fixtures.h"
#include "HelperProcesses.h"
#include "RawPdf.h"
#include "TestSupport.h"
#include "WriterProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace ImageConverter;

namespace {

class ReductionLimits : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LangScope english{Lang::en};
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    void SetUp() override { QDir(dir.path()).mkdir("out"); }
};

// A page of `count` saved graphics states and nothing else: the text reader keeps every one.
void savedStates(const QString& path, int count) {
    QByteArray saves;
    saves.reserve(count * 2);
    for (int n = 0; n < count; ++n)
        saves += "q ";
    RawPdf pdf;
    onePage(path, pdf, "<< >>", pdf.addStream("<< /Filter /FlateDecode >>", qCompress(saves).mid(4)));
}

// A page showing an image declared side × side pixels, whose data is `bytes` of noise: far less
// than it declares.
void declaredImage(const QString& path, int side, int bytes) {
    QByteArray noise(bytes, '\0');
    quint32 state = 7;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    RawPdf pdf;
    pageDrawing(path, pdf,
                pdf.addStream("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(side) +
                                  " /Height " + QByteArray::number(side) +
                                  " /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                              noise));
}

} // namespace

// The text test of the rasterising attempts reads each page in the drawing helper: a page it
// cannot read there within the limits fails the file, and nothing is written.
TEST_F(ReductionLimits, pagesTheHelperCannotReadFailTheFile) {
    savedStates(at("saves.pdf"), 1'000'000);
    // Two drawings of the next form at each of 30 levels.
    nestedForms(at("forms.pdf"), 30, 2);
    const BoundedDrawing::Limits tight{.memoryBytes = qint64(512) << 20,
                                       .processorTime = std::chrono::seconds(2),
                                       .deadline = std::chrono::milliseconds(60'000)};
    for (const char* name : {"saves.pdf", "forms.pdf"}) {
        const QByteArray bytes = Fixtures::read(at(name));
        const auto message = reducePdf(at(name), at(QString("out/") + name), 100, tight);
        ASSERT_TRUE(message) << name;
        EXPECT_FALSE(message->isWarning()) << name;
        EXPECT_EQ(message->text, "Can't read: " + QString(name));
        EXPECT_EQ(Fixtures::read(at(name)), bytes) << name;
        EXPECT_TRUE(entries(at("out")).isEmpty()) << name;
    }
    // An honest scanned page still becomes a picture under the same limits.
    Fixtures::photoPdf(at("scan.pdf"), {.pages = 1, .imageWidth = 1200, .imageHeight = 1600});
    EXPECT_NE(reducePdf(at("scan.pdf"), at("out/scan.pdf"), 100, tight).value_or(JobMessage{}).kind,
              ConversionError::Kind::unreadable);
    EXPECT_EQ(entries(at("out")), QStringList{"scan.pdf"});
    // The helpers that read and drew its page run under the limits the call was given.
    EXPECT_EQ(addressSpaceOf("kelvara-draw"), std::set<QByteArray>{"536870912"});
}

// An image over the pixel cap is left out by the renderer: the page would be a blank picture.
// The PDF slot, the split and the merge under a limit all refuse the file instead.
TEST_F(ReductionLimits, aPageWithAnImageOverTheCapIsNeverWrittenBlank) {
    declaredImage(at("image30k.pdf"), 30'000, 200'000);
    const auto message = reducePdf(at("image30k.pdf"), at("out/image30k.pdf"), 50'000);
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->isWarning());
    EXPECT_EQ(message->kind, ConversionError::Kind::unreadable);
    EXPECT_TRUE(entries(at("out")).isEmpty());

    const WriterRun shrunk = runWriter({"shrink", at("image30k.pdf"), "pdf", "50000", "-", at("out")});
    EXPECT_EQ(shrunk.failures, QStringList{"Can't read: image30k.pdf"});
    EXPECT_TRUE(shrunk.outputs.isEmpty());
    const WriterRun split = runWriter({"split", at("image30k.pdf"), at("out"), "-", "50000"});
    EXPECT_EQ(split.failures, QStringList{"Can't read: image30k.pdf"});
    const WriterRun merged = runWriter({"merge", at("out"), "50000", at("image30k.pdf")});
    EXPECT_EQ(merged.failures.size(), 1);
    EXPECT_TRUE(merged.outputs.isEmpty());
    EXPECT_TRUE(entries(at("out")).isEmpty());
}

// The program's own memory stays small whatever the page makes the text reader keep: the reading
// happens in the helper.
TEST_F(ReductionLimits, theProgramsMemoryStaysSmallOnAPageOfAMillionSavedStates) {
    savedStates(at("saves.pdf"), 1'000'000);
    const WriterRun run = runWriter({"shrink", at("saves.pdf"), "pdf", "100", "-", at("out")});
    EXPECT_LT(run.peakKB, 600 * 1024);
    EXPECT_EQ(run.failures.size() + run.warnings.size(), 1)
        << qPrintable((run.failures + run.warnings).join(","));
    EXPECT_EQ(entries(at("out")).filter(".kelvara-").size(), 0);
}

// Where the page draws each image, read by the tokenizer within the nesting bound.
TEST_F(ReductionLimits, imagePlacementIsReadWithinTheNestingBound) {
    const struct {
        QByteArray content;
        std::optional<ImagePlacement::Sizes> expected;
    } cases[] = {
        {"q 100 0 0 50 0 0 cm /Im0 Do Q /Im0 Do", ImagePlacement::Sizes{{"/Im0", {100, 50}}}},
        {"q 2 0 0 2 0 0 cm [1 2] 0 d q 30 0 0 40 0 0 cm /A Do Q Q (x) Tj /B Do",
         ImagePlacement::Sizes{{"/A", {60, 80}}, {"/B", {1, 1}}}},
        {"BI /W 2 /H 1 /CS /G /BPC 8 ID \x01 Do EI q 5 0 0 5 0 0 cm /C Do Q",
         ImagePlacement::Sizes{{"/C", {5, 5}}}},
        {QByteArray("q ").repeated(5000) + "/Im0 Do", std::nullopt},
    };
    for (const auto& c : cases) {
        RawPdf raw;
        onePage(at("placed.pdf"), raw, "<< >>", raw.addStream("<< >>", c.content));
        QPDF pdf;
        pdf.processFile(QFile::encodeName(at("placed.pdf")).constData());
        QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().front();
        EXPECT_EQ(ImagePlacement::drawnSizes(page, {}), c.expected) << c.content.left(60).constData();
    }
}

namespace {

// A page shading through a stitching function of `count` functions, written in the object itself
// or each as an object of its own.
void shadingFunctions(const QString& path, int count, bool ownObjects) {
    RawPdf pdf;
    // Sixty values each.
    const QByteArray function =
        "<< /FunctionType 2 /Domain [0 1] /C0 [" + QByteArray("0 ").repeated(50) + "] /C1 [1] /N 1 >>";
    QByteArray functions = "[";
    if (ownObjects) {
        for (int n = 0; n < count; ++n)
            functions += RawPdf::ref(pdf.add(function)) + " ";
    } else {
        functions += function.repeated(count);
    }
    functions += "]";
    const QByteArray bounds = "[" + QByteArray("0.5 ").repeated(count - 1) + "]";
    const QByteArray encode = "[" + QByteArray("0 1 ").repeated(count) + "]";
    const int shading = pdf.add("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 595 0] /Function "
                                "<< /FunctionType 3 /Domain [0 1] /Functions " +
                                functions + " /Bounds " + bounds + " /Encode " + encode + " >> >>");
    onePage(path, pdf, "<< /Shading << /Sh0 " + RawPdf::ref(shading) + " >> >>",
            pdf.addStream("<< >>", "/Sh0 sh"));
}

} // namespace

// Millions of values in one object, or hundreds of thousands of objects on one page, are refused
// before the PDF library holds them all, for the merge and for the size reduction alike.
TEST_F(ReductionLimits, millionsOfObjectsAreRefusedBeforeTheyAreBuilt) {
    shadingFunctions(at("inline.pdf"), 30'000, false);
    shadingFunctions(at("objects.pdf"), 10'000, true);
    Fixtures::image(at("photo.jpg"), 300, 200);
    for (const char* name : {"inline.pdf", "objects.pdf"}) {
        const WriterRun merged = runWriter({"merge", at("out"), "-", at(name), at("photo.jpg")});
        EXPECT_EQ(merged.failures, QStringList{"Can't read: " + QString(name)}) << name;
        EXPECT_EQ(merged.outputs.size(), 1) << name;
        // Refused, or left as it is: never rewritten.
        const WriterRun shrunk = runWriter({"shrink", at(name), "pdf", "1000", "-", at("out")});
        EXPECT_TRUE(shrunk.failures == QStringList{"Can't read: " + QString(name)} ||
                    shrunk.warnings.size() == 1)
            << name;
        if (QString(name) == "inline.pdf") {
            // Found by the tokenizer alone: nothing of it is built.
            EXPECT_LT(merged.peakKB, 300 * 1024);
            EXPECT_LT(shrunk.peakKB, 300 * 1024);
        }
    }
    EXPECT_EQ(entries(at("out")).filter(".kelvara-").size(), 0);
}
