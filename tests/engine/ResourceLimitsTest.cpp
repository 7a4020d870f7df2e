// Hostile inputs against the engine's resources: images exactly at and just over the pixel cap,
// real decompression bombs (a tiny PNG or PDF that expands to a gigabyte), pages declared
// enormous, PDFs nested thousands of levels deep and PDFs of thousands of pages. Each ends with
// the engine's own answer, in bounded memory, and the heavy ones run in a helper process whose
// peak memory is measured and whose crash would fail the test rather than end the test program.

#include "engine/ImageConverter.h"

#include "Fixtures.h"
#include "HelperProcesses.h"
#include "RawPdf.h"
#include "TestSupport.h"
#include "WriterProcess.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <zlib.h>

using namespace ImageConverter;

namespace {

// Deflated bytes of `size` times the same byte, made without holding them.
QByteArray deflatedRun(qint64 size, char byte) {
    z_stream z{};
    deflateInit(&z, 9);
    const QByteArray chunk(1 << 20, byte);
    QByteArray out;
    char buffer[1 << 16];
    for (qint64 left = size; left >= 0;) {
        const bool last = left <= chunk.size();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
        z.avail_in = uInt(last ? left : chunk.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        if (last) break;
        left -= chunk.size();
    }
    deflateEnd(&z);
    return out;
}

// One page under a page tree depth levels deep.
void deepPageTree(const QString& path, int depth) {
    RawPdf pdf;
    int node = pdf.add("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>");
    for (int level = 0; level < depth; ++level)
        node = pdf.add("<< /Type /Pages /Kids [" + RawPdf::ref(node) + "] /Count 1 >>");
    pdf.write(path, pdf.add("<< /Type /Catalog /Pages " + RawPdf::ref(node) + " >>"));
}

class ResourceLimits : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LangScope english{Lang::en};
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    QStringList hidden() const {
        return QDir(dir.path()).entryList({".kelvara-*"}, QDir::Files | QDir::Hidden | QDir::System);
    }
};

template <class F> std::optional<ConversionError::Kind> failureOf(F&& call) {
    try {
        call();
    } catch (const ConversionError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST_F(ResourceLimits, imagesAtAndJustOverThePixelCap) {
    struct Case {
        quint32 width, height;
        std::optional<ConversionError::Kind> failure;
    };
    // The decoder takes no image wider or taller than 10,000,000 pixels: such a file cannot be read.
    for (const Case c :
         {Case{20000, 15000, std::nullopt}, Case{15000, 20000, std::nullopt},
          Case{10'000'000, 30, std::nullopt}, Case{20000, 15001, ConversionError::Kind::tooLarge},
          Case{17321, 17321, ConversionError::Kind::tooLarge},
          Case{10'000'000, 31, ConversionError::Kind::tooLarge},
          Case{65536, 65536, ConversionError::Kind::tooLarge},
          Case{300'000'000, 1, ConversionError::Kind::unreadable},
          Case{2'147'483'647, 2'147'483'647, ConversionError::Kind::unreadable}}) {
        const QString path = at(QString("%1x%2.png").arg(c.width).arg(c.height));
        Fixtures::pngHeaderOnly(path, c.width, c.height);
        EXPECT_EQ(failureOf([&] { validate(path); }), c.failure) << path.toStdString();
    }
}

TEST_F(ResourceLimits, aRealImageAtTheCapConvertsAndOneJustOverIsNeverDecoded) {
    // 900 MB of pixels in a file of about a megabyte.
    for (const auto& [name, height] : {std::pair{"cap.png", 15000}, std::pair{"over.png", 15001}})
        vips::VImage::black(20000, height, vips::VImage::option()->set("bands", 3))
            .pngsave(QFile::encodeName(at(name)).constData());
    QDir(dir.path()).mkdir("out");

    const WriterRun narrowed = runWriter({"convert", at("cap.png"), "jpeg", at("out"), "-", "4000"});
    EXPECT_EQ(narrowed.failures, QStringList());
    ASSERT_EQ(narrowed.outputs.size(), 1);
    const auto written = ImageSource::open(narrowed.outputs[0]);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->properties().width, 4000);
    EXPECT_EQ(written->properties().height, 3000);
    // The pixels pass through once and are never all held.
    EXPECT_LT(narrowed.peakKB, 900'000);

    const WriterRun over = runWriter({"convert", at("over.png"), "jpeg", at("out"), "-", "-"});
    EXPECT_EQ(over.failures, QStringList{"Image too large (over 300 megapixels): over.png"});
    EXPECT_TRUE(over.outputs.isEmpty());
    EXPECT_LT(over.peakKB, 400'000);
    EXPECT_TRUE(hidden().isEmpty());
}

TEST_F(ResourceLimits, aFloatImageIsFittedWithoutItsFullDepthInMemory) {
    // 24 megapixels of float RGBA: 384 MB at full depth, 96 MB in 8 bits; a flat colour keeps the
    // file small.
    const vips::VImage rgb = vips::VImage::black(6000, 4000, vips::VImage::option()->set("bands", 3)) +
                             std::vector<double>{0.6, 0.3, 0.2};
    vips::VImage::bandjoin({rgb, vips::VImage::black(6000, 4000) + 255.0})
        .cast(VIPS_FORMAT_FLOAT)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB))
        .tiffsave(QFile::encodeName(at("float.tif")).constData(),
                  vips::VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE));
    QDir(dir.path()).mkdir("out");
    const WriterRun run = runWriter({"convert", at("float.tif"), "jpeg", at("out"), "100000", "-"});
    EXPECT_EQ(run.failures, QStringList());
    EXPECT_EQ(run.outputs.size(), 1);
    // Held at full depth, the search needs about 900 MB here.
    EXPECT_LT(run.peakKB, 750'000);
}

TEST_F(ResourceLimits, pdfStreamsThatInflateToAGigabyte) {
    QDir(dir.path()).mkdir("out");
    // An image that claims 100 × 100 pixels and inflates to a gigabyte.
    {
        RawPdf pdf;
        pageDrawing(at("image.pdf"), pdf,
                    pdf.addStream("<< /Type /XObject /Subtype /Image /Width 100 /Height 100 "
                                  "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /FlateDecode >>",
                                  deflatedRun(qint64(1) << 30, '\0')));
    }
    const WriterRun reduced = runWriter({"shrink", at("image.pdf"), "pdf", "20000", "-", at("out")});
    EXPECT_EQ(reduced.failures, QStringList());
    EXPECT_EQ(reduced.outputs, QStringList{at("out/image.pdf")});
    EXPECT_LT(reduced.peakKB, 500'000);

    // A page whose drawing inflates to a gigabyte of blanks, and one whose fill pattern does.
    const QByteArray blanks = deflatedRun(qint64(1) << 30, ' ');
    {
        RawPdf pdf;
        onePage(at("drawing.pdf"), pdf, "<< >>", pdf.addStream("<< /Filter /FlateDecode >>", blanks));
    }
    {
        RawPdf pdf;
        const int pattern = pdf.addStream("<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                                          "/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >> "
                                          "/Filter /FlateDecode >>",
                                          blanks);
        onePage(at("pattern.pdf"), pdf, "<< /Pattern << /P0 " + RawPdf::ref(pattern) + " >> >>",
                pdf.addStream("<< >>", "/Pattern cs /P0 scn 0 0 595 842 re f"));
    }
    for (const char* name : {"drawing.pdf", "pattern.pdf"}) {
        for (const QStringList& operation :
             {QStringList{"split", at(name), "-", at("out"), "-"},
              QStringList{"render", at(name), "png", "-", at("out"), "-", "-"},
              QStringList{"merge", at("out"), "-", at(name), at("image.pdf")}}) {
            const WriterRun run = runWriter(operation);
            EXPECT_TRUE(run.failures.contains(QString("Can't read: ") + name))
                << name << " " << operation[0].toStdString();
            EXPECT_LT(run.peakKB, 500'000) << name << " " << operation[0].toStdString();
        }
    }
    // Reduction leaves such a file as it is, with the size warning.
    const WriterRun kept = runWriter({"shrink", at("drawing.pdf"), "pdf", "20000", "-", at("out")});
    EXPECT_EQ(kept.warnings.size(), 1);
    EXPECT_EQ(Fixtures::read(at("out/drawing.pdf")), Fixtures::read(at("drawing.pdf")));
    EXPECT_LT(kept.peakKB, 500'000);
    EXPECT_TRUE(QDir(at("out")).entryList({".kelvara-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ResourceLimits, nestingThousandsOfLevelsDeep) {
    QDir(dir.path()).mkdir("out");
    nestedForms(at("forms.pdf"), 50'000);
    deepPageTree(at("tree.pdf"), 50'000);
    for (const char* name : {"forms.pdf", "tree.pdf"}) {
        for (const QStringList& operation : {QStringList{"split", at(name), "-", at("out"), "-"},
                                             QStringList{"render", at(name), "png", "-", at("out"), "-", "-"},
                                             QStringList{"merge", at("out"), "-", at(name)}}) {
            const WriterRun run = runWriter(operation);
            EXPECT_EQ(run.failures, QStringList{QString("Can't read: ") + name})
                << operation[0].toStdString();
        }
        runWriter({"shrink", at(name), "pdf", "1000", "-", at("out")});
    }
    EXPECT_EQ(failureOf([&] { validate(at("tree.pdf")); }), ConversionError::Kind::unreadable);

    // Nesting as real files have it works as ever.
    nestedForms(at("twenty.pdf"), 20);
    deepPageTree(at("tall.pdf"), 20);
    for (const char* name : {"twenty.pdf", "tall.pdf"}) {
        EXPECT_EQ(validate(at(name)), 1);
        EXPECT_EQ(splitPdf(at(name), {.destination = at("out"), .inPageFolder = false}).files.size(), 1u);
        EXPECT_EQ(pdfToImages(at(name), ImageFormat::png,
                              {.destination = at("out"), .inPageFolder = false, .width = 100})
                      .files.size(),
                  1u);
        EXPECT_TRUE(imagesToPdf({at(name)}, {at("out"), "merged", {}, "pdf"}, std::nullopt).path);
    }
}

TEST_F(ResourceLimits, aPageDeclaredTwoHundredInchesSquareIsDrawnWithinTheCap) {
    QDir(dir.path()).mkdir("out");
    RawPdf pdf;
    onePage(at("huge.pdf"), pdf, "<< >>", pdf.addStream("<< >>", "0 0 0 rg 0 0 7200 7200 re f"),
            "[0 0 14400 14400]");
    EXPECT_LT(QFileInfo(at("huge.pdf")).size(), 1000);
    const WriterRun run = runWriter({"render", at("huge.pdf"), "jpeg", "-", at("out"), "-", "2000"});
    ASSERT_EQ(run.outputs.size(), 1);
    const vips::VImage page = ImageSource::open(run.outputs[0]).value().image(VIPS_ACCESS_RANDOM);
    EXPECT_EQ(page.width(), 2000);
    EXPECT_EQ(page.height(), 2000);
    // The lower left quarter is black, as drawn.
    EXPECT_LT(page.getpoint(100, 1900)[0], 20);
    EXPECT_GT(page.getpoint(1900, 100)[0], 235);
    // The page is drawn at the cap, 17,320 pixels square, in bands.
    EXPECT_LT(run.peakKB, 2'000'000);
}

TEST_F(ResourceLimits, thousandsOfPages) {
    QDir(dir.path()).mkdir("out");
    constexpr int count = 2000;
    RawPdf pdf;
    const int pages = pdf.reserve();
    const int content = pdf.addStream("<< >>", "0 0 100 100 re f");
    QByteArray kids;
    for (int n = 0; n < count; ++n)
        kids += RawPdf::ref(pdf.add("<< /Type /Page /Parent " + RawPdf::ref(pages) + " /Contents " +
                                    RawPdf::ref(content) + " >>")) +
                " ";
    pdf.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) +
                       " /MediaBox [0 0 595 842] /Resources << >> >>");
    pdf.write(at("long.pdf"), pdf.add("<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " >>"));

    EXPECT_EQ(validate(at("long.pdf")), count);
    Fixtures::image(at("photo.jpg"), 300, 200);
    const WriterRun merged = runWriter({"merge", at("out"), "-", at("long.pdf"), at("photo.jpg")});
    ASSERT_EQ(merged.outputs.size(), 1);
    EXPECT_EQ(validate(merged.outputs[0]), count + 1);
    EXPECT_LT(merged.peakKB, 1'000'000);

    const WriterRun split = runWriter({"split", at("long.pdf"), "-", at("out"), "-"});
    EXPECT_EQ(split.outputs.size(), count);
    EXPECT_EQ(QFileInfo(split.outputs.back()).fileName(), "2000.pdf");
    EXPECT_LT(split.peakKB, 1'000'000);
}

// Drawing outside content runs in the drawing helper under its limits: a page of a few kilobytes
// that asks for gigabytes, or an SVG blur that asks for minutes, is that file's "Can't read",
// while ordinary pages and drawings draw as before under the same limits.
TEST_F(ResourceLimits, drawingStaysWithinTheHelpersLimits) {
    QDir(dir.path()).mkdir("out");
    {
        // Three million saved graphics states: the renderer keeps every one.
        QByteArray saves;
        for (int n = 0; n < 3'000'000; ++n)
            saves += "q ";
        RawPdf pdf;
        onePage(at("saves.pdf"), pdf, "<< >>",
                pdf.addStream("<< /Filter /FlateDecode >>", qCompress(saves).mid(4)));
    }
    Fixtures::pdf(at("text.pdf"), 1);
    Fixtures::bytes(at("blur.svg"),
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8192\" height=\"8192\">"
                    "<filter id=\"b\"><feGaussianBlur stdDeviation=\"900\"/></filter>"
                    "<rect width=\"8192\" height=\"8192\" fill=\"red\" filter=\"url(#b)\"/></svg>");
    Fixtures::bytes(at("icon.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                                    "<rect width=\"64\" height=\"64\" fill=\"blue\"/></svg>");

    const BoundedDrawing::Limits tight{.memoryBytes = qint64(512) << 20,
                                       .processorTime = std::chrono::seconds(2),
                                       .deadline = std::chrono::milliseconds(60'000)};
    const PageImageOptions bounded{.destination = at("out"), .drawingLimits = tight};
    EXPECT_EQ(pdfThumbnail(at("saves.pdf"), 256, tight), std::nullopt);
    EXPECT_EQ(failureOf([&] { pdfToImages(at("saves.pdf"), ImageFormat::png, bounded); }),
              ConversionError::Kind::unreadable);
    EXPECT_EQ(failureOf([&] { validate(at("blur.svg"), tight); }), ConversionError::Kind::unreadable);
    EXPECT_TRUE(pdfThumbnail(at("text.pdf"), 256, tight));
    EXPECT_EQ(failureOf([&] { validate(at("icon.svg"), tight); }), std::nullopt);
    EXPECT_EQ(pdfToImages(at("text.pdf"), ImageFormat::png, bounded).files.size(), 1u);
    // The helpers that drew run under the limits the calls were given.
    for (const char* helper : {"kelvara-draw", "kelvara-draw-svg"})
        EXPECT_EQ(addressSpaceOf(helper), std::set<QByteArray>{"536870912"}) << helper;

    // Past its deadline the helper is killed, whatever time it was still allowed.
    const BoundedDrawing::Limits hurried{.memoryBytes = qint64(2048) << 20,
                                         .processorTime = std::chrono::seconds(600),
                                         .deadline = std::chrono::milliseconds(500)};
    Fixtures::bytes(at("blur2.svg"), Fixtures::read(at("blur.svg")));
    EXPECT_EQ(failureOf([&] { validate(at("blur2.svg"), hurried); }), ConversionError::Kind::unreadable);
    EXPECT_TRUE(hidden().isEmpty());

    // A page node that also has pages under it: the checks would read one page and the drawing
    // another.
    {
        RawPdf pdf;
        const int pages = pdf.reserve(), outer = pdf.reserve();
        const int inner =
            pdf.add("<< /Type /Page /Parent " + RawPdf::ref(outer) + " /MediaBox [0 0 595 842] /Contents " +
                    RawPdf::ref(pdf.addStream("<< >>", "0 0 10 10 re f")) + " >>");
        pdf.set(outer, "<< /Type /Page /Parent " + RawPdf::ref(pages) + " /Kids [" + RawPdf::ref(inner) +
                           "] /Count 1 /MediaBox [0 0 595 842] /Contents " +
                           RawPdf::ref(pdf.addStream("<< >>", "0 0 595 842 re f")) + " >>");
        pdf.set(pages, "<< /Type /Pages /Kids [" + RawPdf::ref(outer) + "] /Count 1 >>");
        pdf.write(at("two-ways.pdf"), pdf.add("<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " >>"));
    }
    EXPECT_EQ(failureOf([&] { validate(at("two-ways.pdf"), hurried); }), ConversionError::Kind::unreadable);
    EXPECT_EQ(pdfThumbnail(at("two-ways.pdf"), 256, hurried), std::nullopt);
}

// An image inside a page or a drawing is held to the pixel cap before it is decoded: a page is
// refused where it is drawn (a render, a thumbnail), while copying it without drawing still works.
// A drawing larger than the helper takes is refused by its size, before a byte of it is read: a
// sparse file of 1.5 GB costs no disk and would cost its size in memory.
TEST_F(ResourceLimits, anSvgOverTheDrawingSizeIsRefusedUnread) {
    QDir(dir.path()).mkdir("out");
    {
        QFile file(at("huge.svg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">");
        ASSERT_TRUE(file.resize(qint64(1536) << 20));
    }
    const WriterRun run = runWriter({"convert", at("huge.svg"), "png", at("out"), "-", "-"});
    EXPECT_EQ(run.failures, QStringList{"Can't read: huge.svg"});
    EXPECT_TRUE(run.outputs.isEmpty());
    EXPECT_LT(run.peakKB, 400'000);
}

TEST_F(ResourceLimits, imagesInsidePagesAndDrawingsAreHeldToThePixelCap) {
    QDir(dir.path()).mkdir("out");
    {
        // 400 megapixels of one bit, drawn from a form so that the image is not on the page itself.
        RawPdf pdf;
        const int image = pdf.addStream("<< /Type /XObject /Subtype /Image /Width 20000 /Height 20000 "
                                        "/BitsPerComponent 1 /ColorSpace /DeviceGray >>",
                                        "\xff");
        pageDrawing(at("over.pdf"), pdf,
                    pdf.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << "
                                  "/XObject << /Im0 " +
                                      RawPdf::ref(image) + " >> >> >>",
                                  "/Im0 Do"));
    }
    EXPECT_EQ(failureOf([&] { pdfToImages(at("over.pdf"), ImageFormat::png, {.destination = at("out")}); }),
              ConversionError::Kind::unreadable);
    EXPECT_EQ(pdfThumbnail(at("over.pdf"), 256), std::nullopt);
    EXPECT_EQ(failureOf([&] { validate(at("over.pdf")); }), std::nullopt);
    const WriterRun split = runWriter({"split", at("over.pdf"), "-", at("out"), "-"});
    EXPECT_EQ(split.failures, QStringList());

    // Data URL images in drawings, base64 or percent-encoded, in an attribute or a style.
    Fixtures::pngHeaderOnly(at("huge.png"), 20000, 20000);
    Fixtures::image(at("small.png"), 40, 30);
    const QByteArray huge = Fixtures::read(at("huge.png")), small = Fixtures::read(at("small.png"));
    const auto drawing = [&](const QByteArray& inside) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "width=\"64\" height=\"64\">" +
               inside + "</svg>";
    };
    const std::tuple<const char*, QByteArray, std::optional<ConversionError::Kind>> cases[] = {
        {"base64.svg",
         drawing("<image width=\"64\" height=\"64\" xlink:href=\"data:image/png;base64," +
                 huge.toBase64().insert(20, "\n  ") + "\"/>"),
         ConversionError::Kind::unreadable},
        {"percent.svg",
         drawing("<image width=\"64\" height=\"64\" href='data:image/png," + huge.toPercentEncoding() +
                 "'/>"),
         ConversionError::Kind::unreadable},
        {"style.svg",
         drawing("<rect width=\"64\" height=\"64\" style=\"fill:url(data:image/png;base64," +
                 huge.toBase64() + ")\"/>"),
         ConversionError::Kind::unreadable},
        {"small.svg",
         drawing("<image width=\"64\" height=\"64\" href=\"data:image/png;base64," + small.toBase64() +
                 "\"/>"),
         std::nullopt},
    };
    for (const auto& [name, svg, failure] : cases) {
        Fixtures::bytes(at(name), svg);
        EXPECT_EQ(failureOf([&] { validate(at(name)); }), failure) << name;
    }
}

// Images written inside a page's drawing (BI … ID … EI) are held to the pixel cap too, wherever
// the page draws from: its own content, a form, a glyph of a Type 3 font, an annotation's
// appearance. A few bytes declaring 400 megapixels would have the renderer set them aside.
TEST_F(ResourceLimits, imagesInsideDrawingsAreHeldToThePixelCap) {
    QDir(dir.path()).mkdir("out");
    const QByteArray over = "BI /W 20000 /H 20000 /BPC 1 /CS /G ID \xff EI";
    // A one-page PDF whose page dictionary has `entries` besides its box; `add` writes the objects
    // it refers to.
    const auto page = [&](const QString& name, const std::function<QByteArray(RawPdf&)>& add) {
        RawPdf pdf;
        const int pages = pdf.reserve();
        const int one = pdf.add("<< /Type /Page /Parent " + RawPdf::ref(pages) + " /MediaBox [0 0 200 200] " +
                                add(pdf) + " >>");
        pdf.set(pages, "<< /Type /Pages /Kids [" + RawPdf::ref(one) + "] /Count 1 >>");
        pdf.write(at(name), pdf.add("<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " >>"));
    };
    const auto contents = [](RawPdf& pdf, const QByteArray& content) {
        return "/Contents " + RawPdf::ref(pdf.addStream("<< >>", content));
    };
    page("page.pdf", [&](RawPdf& pdf) { return contents(pdf, "q 200 0 0 200 0 0 cm " + over + " Q"); });
    page("spelled-out-in-a-form.pdf", [&](RawPdf& pdf) {
        const int form = pdf.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>",
                                       "BI /Width 20000 /Height 20000 /BitsPerComponent 1 /ColorSpace "
                                       "/DeviceGray ID \xff EI");
        return "/Resources << /XObject << /Fm0 " + RawPdf::ref(form) + " >> >> " +
               contents(pdf, "q 200 0 0 200 0 0 cm /Fm0 Do Q");
    });
    page("across-two-streams.pdf", [&](RawPdf& pdf) {
        return "/Contents [" + RawPdf::ref(pdf.addStream("<< >>", "q 200 0 0 200 0 0 cm BI /W 20000")) + " " +
               RawPdf::ref(pdf.addStream("<< >>", "/H 20000 /BPC 1 /CS /G ID \xff EI Q")) + "]";
    });
    page("real-and-repeated.pdf", [&](RawPdf& pdf) {
        return contents(pdf, "q 200 0 0 200 0 0 cm BI /W 1 /W 20000.0 /H 20000 /BPC 1 /CS /G ID \xff EI Q");
    });
    page("flate-compressed.pdf", [&](RawPdf& pdf) {
        return "/Contents " +
               RawPdf::ref(pdf.addStream("<< /Filter /FlateDecode >>",
                                         qCompress("q 200 0 0 200 0 0 cm " + over + " Q").mid(4)));
    });
    page("glyph.pdf", [&](RawPdf& pdf) {
        const int glyph =
            pdf.addStream("<< >>", "1000 0 0 0 1000 1000 d1 q 1000 0 0 1000 0 0 cm BI /W 20000 /H "
                                   "20000 /IM true ID \xff EI Q");
        const int font =
            pdf.add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 "
                    "0.001 0 0] /CharProcs << /g " +
                    RawPdf::ref(glyph) +
                    " >> /Encoding << /Type /Encoding /Differences [97 /g] >> /FirstChar 97 "
                    "/LastChar 97 /Widths [1000] >>");
        return "/Resources << /Font << /F1 " + RawPdf::ref(font) + " >> >> " +
               contents(pdf, "BT /F1 100 Tf 10 10 Td (a) Tj ET");
    });
    page("appearance.pdf", [&](RawPdf& pdf) {
        // An appearance stream need not call itself a form to be drawn.
        const int look = pdf.addStream("<< /BBox [0 0 100 100] >>", "q 100 0 0 100 0 0 cm " + over + " Q");
        return "/Annots [<< /Type /Annot /Subtype /Square /Rect [0 0 100 100] /AP << /N " +
               RawPdf::ref(look) + " >> >>] " + contents(pdf, "0 0 1 1 re f");
    });
    page("appearance-met-before.pdf", [&](RawPdf& pdf) {
        // The appearance's states are first met elsewhere, as something that is not drawn.
        const int look = pdf.addStream("<< /BBox [0 0 100 100] >>", "q 100 0 0 100 0 0 cm " + over + " Q");
        const QByteArray states = RawPdf::ref(pdf.add("<< /On " + RawPdf::ref(look) + " >>"));
        return "/Annots [<< /Type /Annot /Subtype /Widget /Rect [0 0 100 100] /AS /On /A " + states +
               " /AP << /N " + states + " >> >>] " + contents(pdf, "0 0 1 1 re f");
    });
    page("abbreviated-image-object.pdf", [&](RawPdf& pdf) {
        const int image = pdf.addStream(
            "<< /Type /XObject /Subtype /Image /W 20000 /H 20000 /BPC 1 /ColorSpace /DeviceGray >>", "\xff");
        return "/Resources << /XObject << /Im0 " + RawPdf::ref(image) + " >> >> " +
               contents(pdf, "q 200 0 0 200 0 0 cm /Im0 Do Q");
    });
    for (const char* name : {"page.pdf", "spelled-out-in-a-form.pdf", "across-two-streams.pdf",
                             "real-and-repeated.pdf", "flate-compressed.pdf", "glyph.pdf", "appearance.pdf",
                             "appearance-met-before.pdf", "abbreviated-image-object.pdf"}) {
        EXPECT_LT(QFileInfo(at(name)).size(), 2000) << name;
        EXPECT_EQ(pdfThumbnail(at(name), 256), std::nullopt) << name;
        // Copied without drawing, the page is as good as any.
        EXPECT_EQ(failureOf([&] { validate(at(name)); }), std::nullopt) << name;
    }
    EXPECT_EQ(failureOf([&] { pdfToImages(at("glyph.pdf"), ImageFormat::png, {.destination = at("out")}); }),
              ConversionError::Kind::unreadable);

    // An honest image, whose data happens to read like another image's dictionary, draws as before.
    page("honest.pdf", [&](RawPdf& pdf) {
        return contents(pdf,
                        "q 200 0 0 200 0 0 cm BI /W 24 /H 1 /BPC 8 /CS /G ID BI /W 20000 /H 20000 ID x EI Q");
    });
    const std::optional<QImage> thumbnail = pdfThumbnail(at("honest.pdf"), 64);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(64, 64));
    // Its bytes are dark greys, across the whole page.
    EXPECT_LT(qGray(thumbnail->pixel(32, 32)), 100);
    EXPECT_EQ(pdfToImages(at("honest.pdf"), ImageFormat::png, {.destination = at("out")}).files.size(), 1u);
}

// A drawing is read for its images as the renderer reads it: character references and entities
// replaced, any namespace prefix, attribute defaults, tabs and line breaks dropped from URLs, and
// the drawings and fragments it carries inside itself read the same way.
TEST_F(ResourceLimits, imagesInDrawingsAreFoundHoweverTheyAreSpelled) {
    Fixtures::pngHeaderOnly(at("huge.png"), 20000, 20000);
    const QByteArray huge = "data:image/png;base64," + Fixtures::read(at("huge.png")).toBase64();
    // Only the renderer's own image reader takes this format.
    QByteArray bmp("BM", 2);
    const auto le32 = [&](qint32 v) { bmp.append(reinterpret_cast<const char*>(&v), 4); };
    for (qint32 v : {54 + 4, 0, 54, 40, 20000, 20000})
        le32(v);
    bmp.append("\x01\x00\x18\x00", 4);
    for (int n = 0; n < 6; ++n)
        le32(0);
    bmp.append(4, '\0');
    const auto svg = [](const QByteArray& inside, const QByteArray& prologue = {}) {
        return prologue +
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "width=\"64\" height=\"64\">" +
               inside + "</svg>";
    };
    const auto image = [&](const QByteArray& href, const QByteArray& attribute = "href") {
        return svg("<image width=\"64\" height=\"64\" " + attribute + "=\"" + href + "\"/>");
    };
    const std::pair<const char*, QByteArray> cases[] = {
        {"decimal reference", image("&#100;" + huge.mid(1))},
        {"hexadecimal reference", image("&#x64;&#x61;" + huge.mid(2), "xlink:href")},
        {"entity", svg("<image width=\"64\" height=\"64\" xlink:href=\"&big;\"/>",
                       "<!DOCTYPE svg [<!ENTITY big \"" + huge + "\">]>")},
        {"attribute default", svg("<image width=\"64\" height=\"64\"/>",
                                  "<!DOCTYPE svg [<!ATTLIST image href CDATA \"" + huge + "\">]>")},
        {"other prefix", "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:l=\"http://www.w3.org/1999/xlink\" "
                         "width=\"64\" height=\"64\"><image width=\"64\" height=\"64\" l:href=\"" +
                             huge + "\"/></svg>"},
        {"capitals and white space", image("  DA&#10;TA&#9;" + huge.mid(4))},
        {"filter image", svg("<filter id=\"f\"><feImage href=\"" + huge +
                             "\"/></filter><rect width=\"64\" height=\"64\" filter=\"url(#f)\"/>")},
        {"drawing inside a drawing", image("data:image/svg+xml;base64," + image(huge).toBase64())},
        {"fragment included",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xi=\"http://www.w3.org/2001/XInclude\" "
         "width=\"64\" height=\"64\"><xi:include parse=\"xml\" href=\"data:application/xml," +
             QByteArray("<image xmlns='http://www.w3.org/2000/svg' width='64' height='64' href='" + huge +
                        "'/>")
                 .toPercentEncoding() +
             "\"/></svg>"},
        {"format only the renderer reads", image("data:image/bmp;base64," + bmp.toBase64())},
        {"media type spaced out", image("data: image/bmp ;base64," + bmp.toBase64())},
        {"not well-formed", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\"><g></svg>"},
    };
    for (const auto& [name, drawing] : cases) {
        EXPECT_LT(drawing.size(), 2000) << name;
        EXPECT_EQ(rasterize(drawing), std::nullopt) << name;
    }
    Fixtures::bytes(at("entity.svg"), cases[2].second);
    EXPECT_EQ(failureOf([&] { validate(at("entity.svg")); }), ConversionError::Kind::unreadable);

    // An honest image, however spelled, draws as it did.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    red.save(&buffer, "PNG");
    const QByteArray small = "data:image/png;base64," + png.toBase64();
    for (const QByteArray& drawing : {image("&#100;" + small.mid(1)),
                                      svg("<image width=\"64\" height=\"64\" xlink:href=\"&small;\"/>",
                                          "<!DOCTYPE svg [<!ENTITY small \"" + small + "\">]>"),
                                      image("data:image/svg+xml;base64," + image(small).toBase64())}) {
        const std::optional<QByteArray> drawn = rasterize(drawing);
        ASSERT_TRUE(drawn) << drawing.toStdString();
        const QImage picture = QImage::fromData(*drawn, "PNG");
        EXPECT_EQ(picture.size(), QSize(2048, 2048));
        EXPECT_EQ(picture.pixelColor(1024, 1024), QColor(Qt::red)) << drawing.toStdString();
    }
}
