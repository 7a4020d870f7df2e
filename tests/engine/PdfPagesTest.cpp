/*
 * Tests how a PDF's pages become separate one-page PDFs or pictures, along with the page-to-pixel
 * arithmetic and the thumbnails. Each test starts with an empty temporary folder, builds its
 * source PDFs there, runs a conversion and then checks the names, sizes and contents that result.
 * Plain sources come from Fixtures, while those that need an unusual inner structure are put
 * together with qpdf. Output names depend on what the folder already holds, so the order of
 * conversions within a test matters: a second split of the same source lands under another name.
 */
#include "engine/ImageConverter.h"
#include "platform/PdfRenderer.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <limits>
#include <stdexcept>

using namespace ImageConverter;

namespace {

class PdfPages : public ::testing::Test {
protected:
    // Deleted with its contents when the fixture object goes, and GoogleTest makes a new object
    // for each test, so no test sees another's files.
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    QStringList list(const QString& folder) const {
        // Hidden entries are listed too, so a temporary file left behind would fail a comparison.
        // Sorting by name lets the result be compared directly with numbered().
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Drops the folders but keeps the order, so comparing the result also checks that files are
    // reported in page order.
    static QStringList names(const std::vector<QString>& files) {
        QStringList all;
        for (const QString& f : files)
            all.append(QFileInfo(f).fileName());
        return all;
    }
    static QStringList numbered(int count, const QString& prefix, const QString& extension) {
        QStringList all;
        // pageNumber pads to the width of the count: 12 pages run from 01 to 12, while 3 pages run
        // from 1 to 3. With the padding, name order equals page order.
        for (int n = 1; n <= count; ++n)
            all.append(prefix + pageNumber(n, count) + "." + extension);
        return all;
    }
    // How the pages of a PDF come to share a dictionary holding every page's picture.
    enum class Sharing { resources, pictureList, inherited };
    // A PDF of pages that share, one way or another, a dictionary of every page's picture.
    void sharedResources(const QString& path, int pages, Sharing sharing = Sharing::resources) {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        for (int n = 0; n < pages; ++n) {
            // Noise: it does not compress, so each picture weighs its full size.
            std::string noise(60'000, '\0');
            // A fixed seed for each page makes the pictures differ from one another but stay the
            // same on every run. The unsigned arithmetic may wrap, and the shift keeps the top
            // byte of the state, because the low bits of this kind of generator repeat quickly.
            unsigned state = 12345u + unsigned(n);
            for (char& c : noise)
                c = char((state = state * 1103515245u + 12345u) >> 24);
            QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, noise);
            image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
            // 200 × 100 pixels at three bytes each is 60,000, the length of the noise. Width,
            // height, colour space and that length have to change together.
            image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(200));
            image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(100));
            image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
            image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
            xobjects.replaceKey("/Im" + std::to_string(n), pdf.makeIndirectObject(image));
        }
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        // An indirect object is written once and referred to by number, so every page given this
        // handle points at the same dictionary.
        if (sharing == Sharing::resources) resources = pdf.makeIndirectObject(resources);
        // For pictureList the shared object sits one level deeper: the list itself is indirect,
        // and each page's own resources refer to it.
        resources.replaceKey("/XObject",
                             sharing == Sharing::pictureList ? pdf.makeIndirectObject(xobjects) : xobjects);
        QPDFPageDocumentHelper helper(pdf);
        for (int n = 0; n < pages; ++n) {
            QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            page.replaceKey("/MediaBox",
                            QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 200, 100)));
            // An inherited page gets no /Resources key at all. The shallow copy gives each
            // pictureList page a dictionary of its own whose /XObject entry still refers to the
            // one shared list.
            if (sharing == Sharing::resources)
                page.replaceKey("/Resources", resources);
            else if (sharing == Sharing::pictureList)
                page.replaceKey("/Resources", resources.shallowCopy());
            // A picture is drawn into a unit square, so the matrix stretches it over the 200 × 100
            // page. Page n draws only /Im n, although its resources name the pictures of all
            // pages.
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q 200 0 0 100 0 0 cm /Im" +
                                                                               std::to_string(n) + " Do Q"));
            helper.addPage(page, false);
        }
        // PDF lets a page without /Resources take them from its parent node in the page tree,
        // which is what the inherited case relies on.
        if (sharing == Sharing::inherited) pdf.getRoot().getKey("/Pages").replaceKey("/Resources", resources);
        const QByteArray name = QFile::encodeName(path);
        QPDFWriter writer(pdf, name.constData());
        writer.write();
    }
};

} // namespace

TEST_F(PdfPages, splitIntoAPageFolder) {
    Fixtures::pdf(at("Report.pdf"), 12);
    int pagesDone = 0;
    const auto first = splitPdf(at("Report.pdf"), {.onPage = [&] { ++pagesDone; }});
    EXPECT_EQ(first.reveal, at("Report (PDF)"));
    EXPECT_EQ(names(first.files), numbered(12, "", "pdf"));
    EXPECT_EQ(list(at("Report (PDF)")), numbered(12, "", "pdf"));
    EXPECT_EQ(pagesDone, 12);
    // Index 6 is the seventh page; reading its text proves that the content, not just the file
    // name, belongs to that page.
    auto renderer = PdfRenderer::open(first.files[6]);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->pageCount(), 1);
    EXPECT_EQ(renderer->text(0)->trimmed(), "Page 7");

    // The first split's folder is still there, so this one has to pick a free name instead of
    // mixing its parts into it.
    const auto second = splitPdf(at("Report.pdf"));
    EXPECT_EQ(second.reveal, at("Report (PDF) 2"));

    QDir(dir.path()).mkdir("into");
    Fixtures::bytes(at("into/Report 01.pdf"), "taken");
    // Without a page folder the parts carry the source's name. Only the taken "Report 01.pdf" is
    // sidestepped with a " 2"; the other pages keep their plain names.
    const auto into = splitPdf(at("Report.pdf"), {.destination = at("into"), .inPageFolder = false});
    EXPECT_EQ(into.reveal, at("into"));
    EXPECT_EQ(names(into.files).first(), "Report 01 2.pdf");
    EXPECT_EQ(names(into.files).last(), "Report 12.pdf");
    EXPECT_EQ(Fixtures::read(at("into/Report 01.pdf")), "taken");
}

TEST_F(PdfPages, aFailedSplitTakesBackWhatItWrote) {
    Fixtures::pdf(at("Report.pdf"), 8);
    int page = 0;
    // Throws from the fourth callback, when earlier pages have already been handled. It captures
    // the counter by reference, so the counter must go back to 0 before each reuse.
    const auto failAtFour = [&] {
        if (++page == 4) throw std::runtime_error("stop");
    };
    EXPECT_THROW(splitPdf(at("Report.pdf"), {.onPage = failAtFour}), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(at("Report (PDF)")));

    QDir(dir.path()).mkdir("into");
    Fixtures::bytes(at("into/mine.txt"), "keep");
    page = 0;
    EXPECT_THROW(
        splitPdf(at("Report.pdf"), {.destination = at("into"), .inPageFolder = false, .onPage = failAtFour}),
        std::runtime_error);
    // An existing destination folder is not the split's to remove: its parts go, the folder and
    // the file already in it stay.
    EXPECT_EQ(list(at("into")), QStringList{"mine.txt"});

    // A page folder that someone filled meanwhile is left with what they put there.
    page = 0;
    EXPECT_THROW(splitPdf(at("Report.pdf"), {.onPage =
                                                 [&] {
                                                     if (++page == 2) {
                                                         Fixtures::bytes(at("Report (PDF)/theirs.txt"),
                                                                         "theirs");
                                                         throw std::runtime_error("stop");
                                                     }
                                                 }}),
                 std::runtime_error);
    EXPECT_EQ(list(at("Report (PDF)")), QStringList{"theirs.txt"});

    Fixtures::pdf(at("locked.pdf"), 2, 595, 842, "secret", "owner");
    try {
        splitPdf(at("locked.pdf"));
        // Reached only if the split returns normally. The try block is used in place of
        // EXPECT_THROW because the kind of the error is checked as well.
        FAIL();
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.kind(), ConversionError::Kind::locked);
    }
}

TEST_F(PdfPages, splitPartsCarryOnlyTheirOwnResources) {
    int n = 0;
    for (const Sharing sharing : {Sharing::resources, Sharing::pictureList, Sharing::inherited}) {
        const QString source = at(QString("shared %1.pdf").arg(++n));
        sharedResources(source, 4, sharing);
        const qint64 whole = fileSize(source);
        const auto parts = splitPdf(source);
        ASSERT_EQ(parts.files.size(), 4u);
        // Four pictures of 60,000 bytes make the source about 240,000 bytes, so a third is about
        // 80,000. A part with its own picture fits below that; one that drags along a second
        // picture, 120,000 bytes, does not.
        for (const QString& part : parts.files)
            EXPECT_LT(fileSize(part), whole / 3) << part.toStdString();
    }
}

TEST_F(PdfPages, splitUnderALimitWarnsPerPage) {
    Fixtures::pdf(at("Notes.pdf"), 3);
    const LangScope english(Lang::en);
    // No page fits in 100 bytes, so each part is still delivered but with a warning. The limit
    // becomes part of the folder name, where 100 bytes reads as 0 KB.
    const auto parts = splitPdf(at("Notes.pdf"), {.limit = 100});
    EXPECT_EQ(parts.reveal, at("Notes (PDF·0 KB)"));
    ASSERT_EQ(parts.warnings.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(parts.warnings[i].isWarning());
        // The warning ends with the name of the part rather than of the source, and the warnings
        // come in page order.
        EXPECT_TRUE(parts.warnings[i].text.endsWith(QString("): %1.pdf").arg(i + 1)))
            << parts.warnings[i].text.toStdString();
    }
}

TEST_F(PdfPages, pagesToImages) {
    Fixtures::pdf(at("Scan.pdf"), 1);
    const auto one = pdfToImages(at("Scan.pdf"), ImageFormat::png);
    // A single page is written beside the source under its name, without a folder, and reveal
    // points at the file itself.
    EXPECT_EQ(one.files, std::vector<QString>{at("Scan.png")});
    EXPECT_EQ(one.reveal, at("Scan.png"));
    const auto page = ImageSource::open(at("Scan.png"));
    ASSERT_TRUE(page);
    // At 200 dpi a side is points × 200 / 72: 595 gives 1652.8, rounded to 1653, and 842 gives
    // 2338.9, rounded to 2339.
    EXPECT_EQ(page->properties().width, 1653);
    EXPECT_EQ(page->properties().height, 2339);

    Fixtures::pdf(at("Long.pdf"), 10);
    const LangScope english(Lang::en);
    int done = 0;
    const auto ten =
        pdfToImages(at("Long.pdf"), ImageFormat::jpeg, {.width = 1200, .onPage = [&] { ++done; }});
    EXPECT_EQ(ten.reveal, at("Long (JPG·1200px)"));
    EXPECT_EQ(names(ten.files), numbered(10, "", "jpg"));
    EXPECT_EQ(done, 10);
    EXPECT_EQ(ImageSource::open(ten.files[3])->properties().width, 1200);

    Fixtures::pdf(at("locked.pdf"), 1, 595, 842, "secret", "owner");
    EXPECT_THROW(pdfToImages(at("locked.pdf"), ImageFormat::png), ConversionError);
}

TEST_F(PdfPages, renderSizesAndThumbnails) {
    EXPECT_EQ(renderSize({595, 842}), QSize(1653, 2339));
    EXPECT_EQ(renderSize({842, 595}), QSize(2339, 1653));
    // 1.6 billion pixels at 200 dpi, scaled down to the cap, never over it through rounding.
    EXPECT_EQ(renderSize({14400, 14400}), QSize(17320, 17320));
    // The product is taken in 64 bits, since two large int sides could overflow and wrap to a
    // value that passes.
    EXPECT_LE(qint64(renderSize({14400, 14400}).width()) * renderSize({14400, 14400}).height(), maxPixels);
    // 0.1 points is 0.28 pixels, which would round to 0; a side never drops below 1.
    EXPECT_EQ(renderSize({0.1, 0.1}), QSize(1, 1));
    // Pages a file may declare but no paper has: at least a pixel a side, within the cap, and
    // no side beyond what an int holds.
    for (const QSizeF page : {QSizeF(1e20, 1), QSizeF(1, 1e20), QSizeF(1e30, 1e-5), QSizeF(1e300, 1e-300),
                              QSizeF(std::numeric_limits<double>::infinity(), 1)}) {
        const QSize pixels = renderSize(page);
        EXPECT_GE(pixels.width(), 1) << page.width() << "×" << page.height();
        EXPECT_GE(pixels.height(), 1) << page.width() << "×" << page.height();
        EXPECT_LE(qint64(pixels.width()) * pixels.height(), maxPixels)
            << page.width() << "×" << page.height();
    }
    EXPECT_EQ(renderSize({595, 842}, 150), QSize(1240, 1754));

    Fixtures::pdf(at("a4.pdf"), 1);
    Fixtures::pdf(at("wide.pdf"), 1, 100, 50);
    Fixtures::pdf(at("locked.pdf"), 1, 595, 842, "secret", "owner");
    // The longer side becomes 240 and the other follows in proportion: 595 / 842 × 240 = 169.6,
    // rounded to 170.
    EXPECT_EQ(pdfThumbnail(at("a4.pdf"), 240)->size(), QSize(170, 240));
    EXPECT_EQ(pdfThumbnail(at("wide.pdf"), 240)->size(), QSize(240, 120));
    // Unlike the conversions, a thumbnail that can't be made gives an empty result.
    EXPECT_FALSE(pdfThumbnail(at("locked.pdf"), 240));
    EXPECT_FALSE(pdfThumbnail(at("missing.pdf"), 240));

    // A page shown turned by a quarter renders turned.
    Fixtures::pdf(at("turned.pdf"), 1, 595, 842, {}, {}, 90);
    auto renderer = PdfRenderer::open(at("turned.pdf"));
    const auto turned = render(*renderer, 0);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width(), 2339);
    EXPECT_EQ(turned->height(), 1653);
}

TEST_F(PdfPages, aBannerLongerThanOneDrawingSurfaceRendersWhole) {
    // 12,000 points long: 33,333 pixels at 200 dpi, past the 32,767 one drawing surface takes. A
    // black band runs along its whole length.
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 12000 100] /Resources << >> >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 0 rg 0 40 12000 20 re f"));
    QPDFPageDocumentHelper(pdf).addPage(page, false);
    const QByteArray name = QFile::encodeName(at("banner.pdf"));
    QPDFWriter writer(pdf, name.constData());
    writer.write();

    const auto written = pdfToImages(at("banner.pdf"), ImageFormat::png);
    // Random access is needed because the loop below reads row 139 and then goes back up to row
    // 20.
    const vips::VImage banner = ImageSource::open(written.files.at(0)).value().image(VIPS_ACCESS_RANDOM);
    EXPECT_EQ(banner.width(), 33333);
    EXPECT_EQ(banner.height(), 278);
    // 32766 and 32767 lie on either side of the surface limit, where a gap or shift between pieces
    // would show; 10 and 33330 are near the two ends. The band covers 40 to 60 of 100 points, so
    // row 139 of 278 is in its middle and row 20 is outside it.
    for (int x : {10, 32766, 32767, 33330}) {
        EXPECT_EQ(banner.getpoint(x, 139), (std::vector<double>{0, 0, 0})) << x;
        EXPECT_EQ(banner.getpoint(x, 20), (std::vector<double>{255, 255, 255})) << x;
    }
}
