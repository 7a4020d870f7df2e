/*
 * Exercises how input paths are classified, listed and admitted before conversion. The tests write
 * files into a temporary folder, through Fixtures or from bytes assembled here, and hand the paths
 * to calls such as fileType, expand, validate and convert. A type comes from the name or, where
 * that does not settle it, from the content; validate then returns a page count or throws a
 * ConversionError whose kind is compared. The byte builders stack up: be16 and be32 feed isoBox,
 * fullBox adds a version to it, and heicGrid assembles a whole file from these.
 */
#include "engine/ImageConverter.h"
#include "engine/ImageFormat.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zlib.h>
#include <unistd.h>

using namespace ImageConverter;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty folder;
// QTemporaryDir deletes it with its contents when the fixture goes.
class InputDetection : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    QString png(const QString& name, int w = 16, int h = 12) {
        Fixtures::image(at(name), w, h);
        return at(name);
    }
    // Keeps "no type" apart from a type's name, so that one EXPECT_EQ checks both.
    static std::optional<QString> mime(const std::optional<FileType>& type) {
        if (!type) return std::nullopt;
        return type->mimeName();
    }
};

// Runs the call and gives back the kind of ConversionError it threw; an exception of another type
// passes through to GoogleTest. When nothing is thrown the test is marked as failed, and the
// cannotFit returned is merely a filler that no test here expects.
template <class F> ConversionError::Kind failure(F&& call) {
    try {
        call();
    } catch (const ConversionError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no ConversionError";
    return ConversionError::Kind::cannotFit;
}

// Most significant byte first, as PNG and HEIF want it: 0x01020304 becomes 01 02 03 04. The casts
// to char keep the low eight bits of each shift.
QByteArray be32(quint32 v) {
    return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
}

// A JPEG whose first EXIF directory has entries pointing to EXIF, GPS and interoperability
// directories that are itself; with tree, each points to a directory of its own instead.
QByteArray jpegWithExif(const QByteArray& jpeg, int entries, bool tree) {
    // TIFF data marked "II" is little-endian, so these write the low byte first, unlike be16 and
    // be32.
    const auto le16 = [](QByteArray& out, quint16 v) { out.append(char(v)).append(char(v >> 8)); };
    const auto le32 = [](QByteArray& out, quint32 v) {
        out.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24));
    };
    // The loop cycles through the three tags, so twelve entries hold four of each.
    const quint16 pointers[] = {0x8769, 0x8825, 0xa005};
    // The length is given because the literal contains a zero byte, at which QByteArray would
    // otherwise stop. The offset 8 that follows places the first directory right behind this
    // eight-byte header.
    QByteArray tiff("II*\0", 4);
    le32(tiff, 8);
    le16(tiff, quint16(entries));
    // Offset of the first byte after the main directory: 8 for the header, 2 for the entry count,
    // 12 for each entry and 4 for the link to a next directory. Twelve entries give 8 + 2 + 144 +
    // 4 = 158.
    const quint32 others = 8 + 2 + 12 * quint32(entries) + 4;
    for (int i = 0; i < entries; ++i) {
        le16(tiff, pointers[i % 3]);
        // Type 4 is a 32-bit unsigned integer and the count is 1, so the value, here an offset,
        // fits inside the entry itself.
        le16(tiff, 4);
        le32(tiff, 1);
        // Offset 8 is this very directory, so a reader that follows the pointers blindly meets all
        // the entries again at each level: 12, then 144, then 1728. In the tree the targets lie
        // six bytes apart instead, at 158, 164 and so on up to 224.
        le32(tiff, tree ? others + 6 * quint32(i) : 8);
    }
    // A zero link ends the chain of directories, so the pointers above are the one way to loop.
    le32(tiff, 0);
    // Empty directories, with no link, for the tree.
    for (int i = 0; tree && i < entries; ++i) {
        // Two bytes of count and four of link make the six bytes per directory that the offsets
        // above rely on.
        le16(tiff, 0);
        le32(tiff, 0);
    }
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker. Twelve entries without
    // the tree give 6 + 158 + 2 = 166. The field has 16 bits, so app1 may hold at most 65533
    // bytes.
    const quint16 length = quint16(app1.size() + 2);
    // The segment goes right behind the two-byte start marker, ahead of whatever the encoder
    // wrote.
    return jpeg.left(2) + "\xff\xe1" + char(length >> 8) + char(length) + app1 + jpeg.mid(2);
}

// A PNG with compressed text chunks of `inflated` zero bytes each, before its pixels.
QByteArray pngWithText(const QByteArray& png, int chunks, int inflated) {
    // qCompress puts a four-byte size of its own before the zlib stream; PNG wants the bare
    // stream, so mid(4) cuts it off. Zeros shrink about a thousandfold, which keeps the file small
    // however much it inflates to.
    const QByteArray zlib = qCompress(QByteArray(inflated, '\0'), 9).mid(4);
    QByteArray text;
    for (int i = 0; i < chunks; ++i) {
        // The nine bytes are the keyword, the zero that ends it and a compression method of 0,
        // which is deflate.
        const QByteArray chunk = "zTXt" + QByteArray("Comment\0\0", 9) + zlib;
        // The length field leaves out the four bytes of the chunk type, whereas the checksum
        // covers type and data. With either one wrong the chunk would be damaged, and the test
        // would no longer be about its size.
        text += be32(quint32(chunk.size() - 4)) + chunk +
                be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()))));
    }
    // The signature takes 8 bytes; the IHDR chunk takes 8 for length and type, 13 for data and 4
    // for the checksum. The text goes in at byte 33, since IHDR has to stay the first chunk.
    const qsizetype afterHeader = 8 + 8 + 13 + 4;
    return png.left(afterHeader) + text + png.mid(afterHeader);
}

QByteArray be16(quint16 v) {
    return QByteArray(1, char(v >> 8)) + char(v);
}

// A box states its full size, including the eight bytes of size and type: six bytes of content
// give 14. The type must be four characters long.
QByteArray isoBox(const char* type, const QByteArray& content) {
    return be32(quint32(8 + content.size())) + type + content;
}

// Adds the version byte and three zero bytes of flags, so a full box is 12 bytes larger than its
// content.
QByteArray fullBox(const char* type, quint8 version, const QByteArray& content) {
    return isoBox(type, QByteArray(1, char(version)) + QByteArray(3, '\0') + content);
}

// A HEIC file whose picture is a grid of columns × rows tiles of 64 pixels, each an item of its
// own, as cameras write them. The tiles' data is no real picture: reading the header is what
// costs here.
QByteArray heicGrid(int columns, int rows) {
    // Item numbers and counts are written as 16 bits. Item 1 is the grid and the tiles are 2 to
    // tiles + 1, so 100 × 100 tiles end at 10001.
    const quint16 tiles = quint16(columns * rows);
    // Rows and columns are stored less one in a byte each, rows first, so neither may exceed 256.
    // The two zero bytes in front are a version and flags that select 16-bit output sizes: 8 × 6
    // tiles state 512 × 384.
    const QByteArray gridData = QByteArray(2, '\0') + char(rows - 1) + char(columns - 1) +
                                be16(quint16(64 * columns)) + be16(quint16(64 * rows));
    // A four-byte length of 2 followed by two bytes.
    const QByteArray tileData("\0\0\0\x02\x26\x01", 6);
    QByteArray infos = fullBox("infe", 2, be16(1) + be16(0) + "grid" + '\0');
    // One reference from item 1 to all the tiles; their order here is their order in the grid.
    QByteArray references = be16(1) + be16(tiles);
    QByteArray associations = be16(1) + char(1) + char(3);
    for (quint16 i = 0; i < tiles; ++i) {
        infos += fullBox("infe", 2, be16(2 + i) + be16(0) + "hvc1" + '\0');
        references += be16(2 + i);
        // Property numbers count from 1 in the order of the ipco box below: 1 is the decoder
        // configuration, 2 the tile size, 3 the grid size. Each tile takes 1 and 2, and 0x81 is
        // property 1 with the bit that marks it essential; the grid takes only 3. Reordering ipco
        // means changing these numbers.
        associations += be16(2 + i) + char(2) + char(0x81) + char(2);
    }
    // A decoder configuration with no parameter sets, the tiles' size and the grid's.
    const QByteArray hevcConfig = isoBox("hvcC", QByteArray("\x01\x01\x60\0\0\0\0\0\0\0\0\0\x5a\xf0\0\xfc\xfd"
                                                            "\xf8\xf8\0\0\x0f\0",
                                                            23));
    const QByteArray properties =
        isoBox("iprp", isoBox("ipco", hevcConfig + fullBox("ispe", 0, be32(64) + be32(64)) +
                                          fullBox("ispe", 0, be32(64 * columns) + be32(64 * rows))) +
                           fullBox("ipma", 0, be32(tiles + 1) + associations));
    const QByteArray type = isoBox("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16));
    // The locations inside this box are offsets from the start of the file, which depend on the
    // size of the box itself. All fields have a fixed width, so its size is the same for any data
    // value and can be measured with a first call.
    const auto meta = [&](quint32 data) {
        QByteArray locations = be16(1) + be16(0) + be16(1) + be32(data) + be32(quint32(gridData.size()));
        // The tiles all point at the same six bytes behind the grid data, so ten thousand items
        // add entries but no picture data.
        for (quint16 i = 0; i < tiles; ++i)
            locations += be16(2 + i) + be16(0) + be16(1) + be32(data + quint32(gridData.size())) +
                         be32(quint32(tileData.size()));
        return fullBox("meta", 0,
                       fullBox("hdlr", 0, be32(0) + "pict" + QByteArray(13, '\0')) + fullBox("pitm", 0, be16(1)) +
                           fullBox("iloc", 0, QByteArray("\x44\0", 2) + be16(tiles + 1) + locations) +
                           fullBox("iinf", 0, be16(tiles + 1) + infos) +
                           fullBox("iref", 0, isoBox("dimg", references)) + properties);
    };
    // The first payload byte comes after ftyp, meta and the eight-byte header of mdat. Without
    // that 8 the offsets would point into the header.
    const quint32 data = quint32(type.size() + meta(0).size() + 8);
    return type + meta(data) + isoBox("mdat", gridData + tileData);
}

QByteArray pdfWithHeaderAt(int offset) {
    QByteArray bytes(offset, ' ');
    bytes += "%PDF-1.4\n% nothing else\n";
    return bytes;
}

} // namespace

TEST_F(InputDetection, formatsByNameAndByContent) {
    png("photo.png");
    Fixtures::image(at("photo.jpeg"), 16, 12);
    Fixtures::image(at("photo.jpg"), 16, 12);
    Fixtures::image(at("photo.heif"), 16, 12);
    Fixtures::image(at("photo.webp"), 16, 12);
    Fixtures::image(at("photo.tif"), 16, 12);
    Fixtures::image(at("photo.gif"), 16, 12);
    Fixtures::image(at("photo.bmp"), 16, 12);
    Fixtures::image(at("photo.avif"), 16, 12);
    Fixtures::pdf(at("doc.pdf"), 1);
    // The copies have no extension, or one that names no image, so their content has to decide.
    QFile::copy(at("photo.png"), at("noextension"));
    QFile::copy(at("photo.png"), at("photo.txt"));
    QFile::copy(at("photo.webp"), at("webp-bytes"));
    QFile::copy(at("photo.bmp"), at("bmp-bytes"));
    QFile::copy(at("photo.heif"), at("heic-bytes"));
    QFile::copy(at("photo.avif"), at("avif-bytes"));
    Fixtures::bytes(at("drawing.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");

    const std::pair<const char*, std::optional<ImageFormat>> cases[] = {
        {"photo.png", ImageFormat::png},   {"photo.jpeg", ImageFormat::jpeg},
        {"photo.jpg", ImageFormat::jpeg},  {"photo.heif", ImageFormat::heic},
        {"photo.webp", ImageFormat::webp}, {"photo.tif", ImageFormat::tiff},
        {"photo.gif", ImageFormat::gif},   {"photo.bmp", ImageFormat::bmp},
        {"doc.pdf", ImageFormat::pdf},     {"noextension", ImageFormat::png},
        {"photo.txt", ImageFormat::png},   {"webp-bytes", ImageFormat::webp},
        {"bmp-bytes", ImageFormat::bmp},   {"heic-bytes", ImageFormat::heic},
        {"drawing.svg", std::nullopt},     {"photo.avif", std::nullopt},
        {"avif-bytes", std::nullopt},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(ImageFormat::fromFile(at(name)), format) << name;
    // ImageFormat covers what can be chosen as a format; AVIF and SVG have no entry there, yet
    // they count as images on the way in.
    EXPECT_TRUE(isImage(at("avif-bytes")));
    EXPECT_TRUE(isImage(at("drawing.svg")));
    EXPECT_FALSE(isPdf(at("photo.png")));
}

TEST_F(InputDetection, pdfHeaderIsStrictOnlyWhereTheNameDeclaresSomethingElse) {
    // A name without an extension leaves room for junk before the header, here 200 bytes. Under
    // .txt the header must start within the first 16 bytes: offset 15 is accepted and 16 is not.
    Fixtures::bytes(at("marker200"), pdfWithHeaderAt(200));
    Fixtures::bytes(at("marker200.txt"), pdfWithHeaderAt(200));
    Fixtures::bytes(at("marker15.txt"), pdfWithHeaderAt(15));
    Fixtures::bytes(at("marker16.txt"), pdfWithHeaderAt(16));
    EXPECT_TRUE(isPdf(at("marker200")));
    EXPECT_FALSE(isPdf(at("marker200.txt")));
    EXPECT_EQ(fileType(at("marker200.txt")), std::nullopt);
    EXPECT_TRUE(isPdf(at("marker15.txt")));
    EXPECT_FALSE(isPdf(at("marker16.txt")));
}

TEST_F(InputDetection, illustratorCountsOnlyWhenItIsAPdf) {
    Fixtures::pdf(at("art.ai"), 1);
    png("fake.png");
    QFile::copy(at("fake.png"), at("picture.ai"));
    EXPECT_TRUE(isPdf(at("art.ai")));
    // PNG content under an .ai name gets no type at all; it is not taken for an image after all.
    EXPECT_EQ(fileType(at("picture.ai")), std::nullopt);
    EXPECT_FALSE(isImage(at("picture.ai")));
}

TEST_F(InputDetection, emptyMissingAndFolders) {
    Fixtures::bytes(at("empty"), "");
    Fixtures::bytes(at("empty.txt"), "");
    QDir(dir.path()).mkdir("folder");
    QDir(dir.path()).mkdir("Album.png");
    EXPECT_EQ(fileType(at("empty")), std::nullopt);
    EXPECT_EQ(fileType(at("empty.txt")), std::nullopt);
    EXPECT_EQ(fileType(at("missing")), std::nullopt);
    EXPECT_EQ(fileType(at("folder")), std::nullopt);
    // A name that declares an image is trusted without looking: validation tells the rest.
    EXPECT_EQ(mime(fileType(at("missing.png"))), "image/png");
    EXPECT_EQ(failure([&] { validate(at("missing.png")); }), ConversionError::Kind::unreadable);
    // The folder's name passes for an image, so opening it is what fails.
    EXPECT_EQ(failure([&] { validate(at("Album.png")); }), ConversionError::Kind::unreadable);
}

TEST_F(InputDetection, sniffedTypeFollowsTheFile) {
    const QString path = at("changing");
    png("a.png");
    QFile::copy(at("a.png"), path);
    EXPECT_EQ(mime(fileType(path)), "image/png");
    // The same path now holds a PDF. A sniffed type remembered by path alone would still say PNG
    // here.
    QFile::remove(path);
    Fixtures::pdf(path, 1);
    EXPECT_TRUE(isPdf(path));
    EXPECT_LE(sniffCacheSize(), sniffCacheCapacity);
}

TEST_F(InputDetection, svgDrawingSizes) {
    // Without an SVG renderer the cases below would say nothing about sizes, so the test stops
    // here.
    ASSERT_TRUE(svgRenderable());
    // Drawing size, then expected pixels. A long side below 2048 is raised to it: 100 × 50 becomes
    // 2048 × 1024. One above 8192 is brought down: 10000 × 100 is scaled by 0.8192, and the 81.92
    // rounds to 82. Sizes in between stay as they are, even when one side is a single pixel.
    const std::tuple<int, int, int, int> cases[] = {
        {100, 50, 2048, 1024}, {10000, 100, 8192, 82}, {3000, 2000, 3000, 2000}, {1, 3000, 1, 3000}};
    for (const auto& [w, h, pw, ph] : cases) {
        const QString path = at(QString("d%1x%2.svg").arg(w).arg(h));
        Fixtures::bytes(path, QString("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2'>"
                                      "<rect width='%1' height='%2' fill='red'/></svg>")
                                  .arg(w)
                                  .arg(h)
                                  .toUtf8());
        const ImageSource source = validatedSource(path);
        // The drawing has been turned into pixels by now, so the source reports PNG instead of
        // SVG.
        EXPECT_EQ(source.contentType(), "image/png");
        EXPECT_EQ(source.properties().width, pw) << w << "x" << h;
        EXPECT_EQ(source.properties().height, ph) << w << "x" << h;
    }
    Fixtures::bytes(at("broken.svg"), "<svg");
    EXPECT_EQ(failure([&] { validatedSource(at("broken.svg")); }), ConversionError::Kind::unreadable);
}

TEST_F(InputDetection, expandKeepsFilesInFileManagerOrder) {
    QDir(dir.path()).mkpath("drop/sub");
    QDir(dir.path()).mkpath("drop/Album.png");
    // Chosen to tell sort orders apart: by plain character codes b10 would precede b9. The hidden
    // file and the one in the subfolder must not come back.
    for (const char* name : {"b10.png", "b9.png", "B2.png", ".c.png", "sub/inner.png"})
        png(QString("drop/") + name);
    Fixtures::bytes(at("drop/notes.txt"), "text");
    ::symlink(at("drop/b9.png").toUtf8(), at("drop/link.png").toUtf8());
    ::symlink(at("nowhere.png").toUtf8(), at("drop/dangling.png").toUtf8());
    ::mkfifo(at("drop/fifo.png").toUtf8(), 0600);
    png("d.png");

    const auto sources = expand({at("drop"), at("nothing-here"), at("d.png"), at("drop/notes.txt")});
    std::vector<std::pair<QString, std::optional<QString>>> got;
    // Files found in a dropped folder carry that folder; d.png, dropped by itself, carries none.
    for (const auto& s : sources)
        got.emplace_back(QFileInfo(s.path).fileName(), s.folder);
    const std::optional<QString> drop = at("drop");
    // Numbers sort by value and case is ignored. The link to a real file stays, while the dangling
    // link, the pipe, the folder named like a picture, the text file and the path that does not
    // exist are left out without an error.
    EXPECT_EQ(got,
              (std::vector<std::pair<QString, std::optional<QString>>>{
                  {"B2.png", drop}, {"b9.png", drop}, {"b10.png", drop}, {"link.png", drop}, {"d.png", {}}}));
}

TEST_F(InputDetection, validationErrors) {
    // The limit is on pixels, not on either side: 20000 × 15000 is exactly 300 million and passes,
    // one more row does not.
    Fixtures::pngHeaderOnly(at("huge.png"), 20000, 15001);
    Fixtures::pngHeaderOnly(at("limit.png"), 20000, 15000);
    // 65536 × 65536 is 2^32, which wraps to 0 in 32 bits. A product computed that narrowly would
    // let this file through.
    Fixtures::pngHeaderOnly(at("square.png"), 65536, 65536);
    Fixtures::pdf(at("locked.pdf"), 2, 595, 842, "secret", "owner");
    Fixtures::pdf(at("restricted.pdf"), 3, 595, 842, "", "owner");
    Fixtures::pdf(at("empty.pdf"), 0);
    Fixtures::bytes(at("zero.pdf"), "");
    Fixtures::bytes(at("zero.jpg"), "");
    Fixtures::bytes(at("text.jpg"), "this is not a picture at all");
    Fixtures::bytes(at("notpdf.pdf"), "%PDF-1.7\ngarbage garbage");
    ::mkfifo(at("pipe.png").toUtf8(), 0600);
    ::symlink("/dev/zero", at("zero.png").toUtf8());
    png("fine.png");
    Fixtures::image(at("photo.jpg"), 64, 48);
    const QByteArray whole = Fixtures::read(at("photo.jpg"));
    Fixtures::bytes(at("cut.jpg"), whole.left(whole.size() * 3 / 4));

    using Kind = ConversionError::Kind;
    EXPECT_EQ(failure([&] { validate(at("huge.png")); }), Kind::tooLarge);
    EXPECT_EQ(validate(at("limit.png")), 1);
    EXPECT_EQ(failure([&] { validate(at("square.png")); }), Kind::tooLarge);
    EXPECT_EQ(failure([&] { validate(at("locked.pdf")); }), Kind::locked);
    // The value returned is the number of pages; an image counts as one.
    EXPECT_EQ(validate(at("restricted.pdf")), 3);
    // The pipe and the link to /dev/zero have picture names but no end: opening a pipe that has no
    // writer blocks, and the device yields bytes forever. Were they read like files, the test
    // would hang instead of failing.
    for (const char* name :
         {"empty.pdf", "zero.pdf", "zero.jpg", "text.jpg", "notpdf.pdf", "pipe.png", "zero.png"})
        EXPECT_EQ(failure([&] { validate(at(name)); }), Kind::unreadable) << name;
    // A cut-off file still has its header; decoding will tell.
    EXPECT_EQ(validate(at("cut.jpg")), 1);
    EXPECT_EQ(validate(at("fine.png")), 1);
}

// Metadata that would cost the decoders minutes before the first pixel is refused at once;
// ordinary amounts of it are read.
TEST_F(InputDetection, metadataBeyondBoundsIsRefusedQuickly) {
    Fixtures::image(at("photo.jpg"), 64, 48);
    Fixtures::image(at("picture.png"), 64, 48);
    const QByteArray jpeg = Fixtures::read(at("photo.jpg"));
    const QByteArray png = Fixtures::read(at("picture.png"));
    // Both files have twelve entries and differ just in where these point, so the refusal of the
    // loop cannot come from the number of entries.
    Fixtures::bytes(at("loop.jpg"), jpegWithExif(jpeg, 12, false));
    Fixtures::bytes(at("tree.jpg"), jpegWithExif(jpeg, 12, true));
    // 96 MB of text in three chunks; 3 MB in three.
    Fixtures::bytes(at("text.png"), pngWithText(png, 3, 32 << 20));
    Fixtures::bytes(at("notes.png"), pngWithText(png, 3, 1 << 20));

    for (const char* name : {"loop.jpg", "text.png"}) {
        EXPECT_EQ(failure([&] { validate(at(name)); }), ConversionError::Kind::unreadable) << name;
        // convert has to refuse as well, since it is called here without relying on an earlier
        // validate.
        EXPECT_EQ(failure([&] { convert(at(name), ImageFormat::webp); }), ConversionError::Kind::unreadable)
            << name;
    }
    for (const char* name : {"tree.jpg", "notes.png"}) {
        EXPECT_EQ(validate(at(name)), 1) << name;
        // convert returns the path of the file it wrote.
        EXPECT_TRUE(QFile::exists(convert(at(name), ImageFormat::webp))) << name;
    }
}

// libheif relates every item of a HEIF file to the others before it gives a header: a grid of
// thousands of tiles in a few hundred kilobytes took seconds to check. A phone's grid is read.
TEST_F(InputDetection, aHeicOfTooManyItemsIsRefusedUnread) {
    // That makes 10001 items with the grid itself, against 49 for the 8 × 6 grid.
    Fixtures::bytes(at("tiles.heic"), heicGrid(100, 100));
    Fixtures::bytes(at("phone.heic"), heicGrid(8, 6));
    // The type is still recognised, so the refusal below is not a matter of an unknown format.
    EXPECT_EQ(mime(readType(at("tiles.heic"), false)), "image/heif");
    EXPECT_EQ(failure([&] { validate(at("tiles.heic")); }), ConversionError::Kind::unreadable);
    EXPECT_EQ(failure([&] { convert(at("tiles.heic"), ImageFormat::png); }), ConversionError::Kind::unreadable);
    // Bytes in memory meet the same bound, but the answer is an empty optional instead of an
    // exception.
    EXPECT_FALSE(ImageSource::openData(Fixtures::read(at("tiles.heic"))).has_value());

    EXPECT_EQ(mime(readType(at("phone.heic"), false)), "image/heif");
    // The tiles hold no real picture, so this passes only as long as validate stops at the header.
    EXPECT_EQ(validate(at("phone.heic")), 1);
    EXPECT_EQ(pixelCount(at("phone.heic")), 512 * 384);
}

TEST_F(InputDetection, headerReads) {
    // Orientation 6 means a quarter turn for display: the stored 40 × 30 is shown 30 wide, which
    // is what orientedWidth returns.
    Fixtures::image(at("portrait.jpg"), 40, 30, false, 6);
    Fixtures::image(at("upright.jpg"), 40, 30);
    EXPECT_EQ(orientedWidth(at("portrait.jpg")), 30);
    EXPECT_EQ(orientedWidth(at("upright.jpg")), 40);
    EXPECT_EQ(orientedWidth(at("missing.jpg")), 0);
    EXPECT_EQ(pixelCount(at("upright.jpg")), 1200);
    // An unreadable file counts as one pixel, not zero, unlike the width and the file size, which
    // fall back to 0.
    EXPECT_EQ(pixelCount(at("missing.jpg")), 1);
    Fixtures::bytes(at("five"), "12345");
    EXPECT_EQ(fileSize(at("five")), 5);
    EXPECT_EQ(fileSize(at("missing")), 0);
}

// A BMP with a negative height stores its top row first; it reads like any other.
TEST_F(InputDetection, aTopDownBmpIsAnImage) {
    // BMP rows are padded to a multiple of four bytes. Four pixels of three bytes make 12, so no
    // padding has to be written; another width might need it.
    const int width = 4, height = 3;
    QByteArray pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels += y == 0 ? QByteArray("\x00\x00\xff", 3) : QByteArray("\xff\x00\x00", 3); // BGR
    QByteArray file("BM");
    // Shifting the unsigned value writes a negative number in two's complement: -3 becomes fd ff
    // ff ff.
    const auto le32 = [&file](qint32 v) {
        for (int i = 0; i < 4; ++i)
            file += char((quint32(v) >> (8 * i)) & 0xff);
    };
    const auto le16 = [&file](qint16 v) { file += char(v & 0xff), file += char((v >> 8) & 0xff); };
    // The pixels start at byte 54, after 14 bytes of file header and 40 of picture header. The
    // whole file has 54 + 36 = 90 bytes.
    le32(54 + pixels.size()), le32(0), le32(54);
    // The minus sign on the height is what marks the top row as stored first.
    le32(40), le32(width), le32(-height), le16(1), le16(24), le32(0), le32(pixels.size());
    le32(2835), le32(2835), le32(0), le32(0);
    Fixtures::bytes(at("topdown.bmp"), file + pixels);

    EXPECT_EQ(validate(at("topdown.bmp")), 1);
    EXPECT_EQ(pixelCount(at("topdown.bmp")), 12);
    const vips::VImage out =
        ImageSource::open(convert(at("topdown.bmp"), ImageFormat::png)).value().image(VIPS_ACCESS_RANDOM);
    EXPECT_EQ(out.height(), height);
    // The first stored row is the top one: red there, blue below.
    EXPECT_GT(out.crop(0, 0, width, 1)[0].avg(), 200);
    // Band 0 is red, so the blue bottom row is close to 0 in it. A picture read upside down would
    // fail both checks.
    EXPECT_LT(out.crop(0, 2, width, 1)[0].avg(), 50);
}

// Names unpacked from archives made with another encoding are not UTF-8: such a file is never
// left out in silence, it comes in and is reported as unreadable.
TEST_F(InputDetection, aNameThatIsNotUtf8IsReportedNotSkipped) {
    QDir(dir.path()).mkpath("album");
    png("album/ok.png");
    const QByteArray folder = QFile::encodeName(at("album"));
    // "café.png" and "사진.png" in Latin-1 and CP949.
    for (const QByteArray& raw : {QByteArray("caf\xe9.png"), QByteArray("\xbb\xe7\xc1\xf8.png")}) {
        // QFile::copy does not overwrite, so the second round depends on the rename below having
        // moved x away.
        ASSERT_TRUE(QFile::copy(at("album/ok.png"), at("album/x")));
        // The raw bytes go straight to the system call, because a QString could not carry a name
        // that is not valid UTF-8 unchanged.
        ASSERT_EQ(::rename((folder + "/x").constData(), (folder + "/" + raw).constData()), 0);
    }
    const std::vector<SourceImage> inFolder = expand({at("album")});
    // The good file and the two renamed ones. This is an ASSERT since the count of failures below
    // means little if one was skipped.
    ASSERT_EQ(inFolder.size(), 3u);
    int unreadable = 0;
    for (const SourceImage& source : inFolder) {
        try {
            validate(source.path);
        } catch (const ConversionError& error) {
            // The good file throws nothing, so the count must end at 2.
            EXPECT_EQ(error.kind(), ConversionError::Kind::unreadable);
            ++unreadable;
        }
    }
    EXPECT_EQ(unreadable, 2);
    // Dropped on its own, the same file arrives under its decoded name.
    const QString loose = QFile::decodeName(folder + "/caf\xe9.png");
    EXPECT_EQ(expand({loose}).size(), 1u);
    // A missing file with an ordinary name is still dropped silently.
    EXPECT_TRUE(expand({at("album/gone.png")}).empty());
}

TEST_F(InputDetection, oddNamesWork) {
    // Spaces, quotes, a percent sign, a line break and characters beyond ASCII are all valid UTF-8
    // names, so they must pass both validate and expand, unlike the names above.
    for (const QString& name : {QString("사진 1.png"), QString("写真.png"), QString("emoji 😀.png"),
                                QString("50% \"quoted\".png"), QString("new\nline.png")}) {
        png(name);
        EXPECT_EQ(validate(at(name)), 1) << name.toStdString();
        EXPECT_EQ(expand({at(name)}).size(), 1u) << name.toStdString();
    }
}
