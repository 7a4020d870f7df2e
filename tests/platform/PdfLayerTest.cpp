#include "platform/PdfBuilder.h"
#include "platform/PdfCrossReference.h"
#include "platform/PdfImages.h"
#include "platform/PdfOutput.h"
#include "platform/PdfRenderer.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::unique_ptr<QPDF> open(const QString& path) {
    auto pdf = std::make_unique<QPDF>();
    pdf->processFile(QFile::encodeName(path).constData());
    return pdf;
}

std::vector<QPDFObjectHandle> images(QPDF& pdf) {
    std::vector<QPDFObjectHandle> all;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages())
        for (auto& [name, image] : page.getImages())
            all.push_back(image);
    return all;
}

} // namespace

TEST(PdfOutput, aFullDiskFailsTheWriteInsteadOfLeavingAShortFile) {
    QTemporaryDir dir;
    Fixtures::pdf(dir.path() + "/a.pdf", 3);
    auto pdf = open(dir.path() + "/a.pdf");
    auto file = TemporaryFile::create(dir.path(), "pdf");
    ASSERT_TRUE(file);
    // Every write to the file now meets a full disk.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ASSERT_GE(::dup2(full, file->descriptor()), 0);
    ::close(full);
    EXPECT_FALSE(PdfOutput::write(*pdf, *file, 3));

    auto good = TemporaryFile::create(dir.path(), "pdf");
    EXPECT_TRUE(PdfOutput::write(*open(dir.path() + "/a.pdf"), *good, 3));
    // The wrong page count is no success either.
    auto wrong = TemporaryFile::create(dir.path(), "pdf");
    EXPECT_FALSE(PdfOutput::write(*open(dir.path() + "/a.pdf"), *wrong, 4));
}

// A part is checked where it was written, in memory: its bytes must lead a reader to every
// object, and any damage to the index or to where an object starts fails it.
TEST(PdfOutput, aPartWrittenInMemoryIsCheckedByItsIndex) {
    QTemporaryDir dir;
    Fixtures::pdf(dir.path() + "/a.pdf", 3);
    auto pdf = open(dir.path() + "/a.pdf");
    const auto bytes = PdfOutput::checkedBytes(*pdf, 3);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(PdfCrossReference::holds(*bytes));
    // What it checks is what a reader finds: the same pages, read without any repair.
    QPDF check;
    check.processMemoryFile("written", bytes->data(), bytes->size());
    EXPECT_FALSE(check.anyWarnings());
    EXPECT_EQ(QPDFPageDocumentHelper(check).getAllPages().size(), 3u);
    // The wrong page count is no success either.
    EXPECT_FALSE(PdfOutput::checkedBytes(*pdf, 2));

    const std::string whole = *bytes;
    const size_t table = whole.rfind("\nxref") + 1;
    const size_t entry = whole.find(" 00000 n", table) - 10;
    const size_t object = whole.find("2 0 obj");
    const size_t startxref = whole.rfind("startxref") + 10;
    ASSERT_NE(object, std::string::npos);
    const auto changed = [&](size_t at, const std::string& with, size_t length) {
        return std::string(whole).replace(at, length, with);
    };
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"cut short", whole.substr(0, whole.size() - 12)},
        {"cut before the index", whole.substr(0, table)},
        {"no header", changed(0, "%XYZ-", 5)},
        {"every object moved by a byte", changed(9, "\n\n", 1)},
        {"an object's number changed", changed(object, "7", 1)},
        {"an entry pointing elsewhere", changed(entry + 9, whole[entry + 9] == '1' ? "2" : "1", 1)},
        {"an entry that is not one", changed(entry + 17, "x", 1)},
        {"the index's place wrong", changed(startxref, whole[startxref] == '1' ? "2" : "1", 1)},
        {"no end mark", changed(whole.rfind("%%EOF"), "%%EOX", 5)},
    };
    for (const auto& [what, text] : damaged)
        EXPECT_FALSE(PdfCrossReference::holds(text)) << what;
}

// Lossless images are made when the document is written, once for an image and its mask, and
// made again for a second write: nothing of them is held between writes.
TEST(PdfBuilder, losslessImagesAreMadeAgainForEachWrite) {
    int made = 0;
    const auto translucent = [&made] {
        ++made;
        const vips::VImage x = vips::VImage::xyz(40, 30)[0];
        return vips::VImage::bandjoin({x * 6, x * 3, x, x * 6})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    };
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle image = PdfBuilder::pixelImage(pdf, translucent);
    QPDFPageDocumentHelper(pdf).addPage(PdfBuilder::imagePage(pdf, image, 40, 30), false);
    EXPECT_EQ(made, 1);
    const auto first = PdfOutput::checkedBytes(pdf, 1);
    EXPECT_EQ(made, 2);
    const auto second = PdfOutput::checkedBytes(pdf, 1);
    EXPECT_EQ(made, 3);
    ASSERT_TRUE(first && second);
    QPDF check;
    check.processMemoryFile("written", first->data(), first->size());
    auto written = images(check);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].getDict().getKey("/SMask").getDict().getKey("/Width").getIntValue(), 40);
    EXPECT_EQ(written[0].getStreamData()->getSize(), size_t(40 * 30 * 3));
}

TEST(PdfImages, rewritesPhotosAndLeavesWhatItCannotRead) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/photos.pdf";
    Fixtures::photoPdf(path, {.pages = 2, .imageWidth = 900, .imageHeight = 700});
    auto pdf = open(path);
    // A JBIG2 image and one claiming a vast size from a tiny stream stay untouched.
    auto page = QPDFPageDocumentHelper(*pdf).getAllPages().front();
    QPDFObjectHandle odd = QPDFObjectHandle::newStream(pdf.get(), std::string(100, 'x'));
    odd.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    odd.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    odd.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(90000));
    odd.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(90000));
    odd.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    odd.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    QPDFObjectHandle jbig2 = odd.copyStream();
    jbig2.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(10));
    jbig2.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(10));
    jbig2.getDict().replaceKey("/Filter", QPDFObjectHandle::newName("/JBIG2Decode"));
    page.getObjectHandle()
        .getKey("/Resources")
        .getKey("/XObject")
        .replaceKey("/Odd", pdf->makeIndirectObject(odd));
    page.getObjectHandle()
        .getKey("/Resources")
        .getKey("/XObject")
        .replaceKey("/Jb", pdf->makeIndirectObject(jbig2));

    EXPECT_EQ(PdfImages::recompress(*pdf, {75, 0}), 2);
    int jpegs = 0;
    for (auto& image : images(*pdf)) {
        if (image.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode")) {
            ++jpegs;
            EXPECT_EQ(image.getDict().getKey("/Width").getIntValue(), 900);
        }
    }
    EXPECT_EQ(jpegs, 2);

    // Scaled down to keep the asked pixels per inch in both directions of the drawn size: the
    // 900 × 700 picture fills the 595 × 842 page, so its height decides.
    auto screen = open(path);
    EXPECT_EQ(PdfImages::recompress(*screen, {75, 50}), 2);
    for (auto& image : images(*screen)) {
        EXPECT_NEAR(image.getDict().getKey("/Height").getIntValue(), 842 / 72.0 * 50, 1);
        EXPECT_NEAR(image.getDict().getKey("/Width").getIntValue(), 842 / 72.0 * 50 * 900 / 700, 1);
    }
}

TEST(PdfRenderer, pagesDrawAtTheirExactSize) {
    QTemporaryDir dir;
    Fixtures::pdf(dir.path() + "/a4.pdf", 2);
    auto renderer = PdfRenderer::open(dir.path() + "/a4.pdf");
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->pageCount(), 2);
    EXPECT_EQ(renderer->pageSize(0), QSizeF(595, 842));
    const auto page = renderer->render(0, 1653, 2339);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width(), 1653);
    EXPECT_EQ(page->height(), 2339);
    EXPECT_EQ(page->getpoint(1600, 2300), (std::vector<double>{255, 255, 255}));
    EXPECT_EQ(renderer->text(1)->trimmed(), "Page 2");
    EXPECT_FALSE(renderer->render(5, 10, 10));
    EXPECT_FALSE(PdfRenderer::open(dir.path() + "/missing.pdf"));
}
