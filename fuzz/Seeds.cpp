// Writes the seed corpora of the fuzz targets into a folder, one subfolder per target: small
// files of every kind each target reads, made here rather than kept in the repository.
//
//   fuzz_seeds <folder>

#include "Fixtures.h"

#include "engine/Slots.h"
#include "platform/FolderBookmark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>

// The encoders keep a little memory for the life of the process; nothing here runs long.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer calls this hook as it starts. With leak detection on, memory still held at
    // exit would turn a finished run into a failing one.
    return "detect_leaks=0";
}

namespace {

// Root of the corpora. main sets it before the first writer runs, since seed builds its paths from
// it.
QString out;

// The target's subfolder is made on demand. The name is the file's name there, so two seeds of one
// target need different names.
void seed(const QString& target, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(out + "/" + target);
    Fixtures::bytes(out + "/" + target + "/" + name, bytes);
}

// The file-type target takes a byte choosing the file's suffix, then the content.
void typed(int suffix, const QString& name, const QByteArray& content) {
    // The target takes this byte modulo 13, so 0 to 12 pick a suffix directly: 4 gives ".pdf".
    seed("file_type", name, QByteArray(1, char(suffix)) + content);
}

// The document's bytes, the same at every run.
QByteArray written(QPDF& pdf) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Without a static ID, qpdf derives the trailer's /ID partly from the time, and the bytes
    // would differ between runs.
    writer.setStaticID(true);
    writer.write();
    // The buffer exists only after write(). QByteArray copies its bytes, so the result outlives
    // the writer.
    auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// A page whose drawing is a form inside a form, depth deep.
QByteArray nestedForms(int depth) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle inner = QPDFObjectHandle::newStream(&pdf, "0 0 10 10 re f");
    // inner holds the form built last. At depth 8, level 0 paints the rectangle, levels 1 to 7
    // each draw the form before them through /F, and the page draws level 7.
    for (int level = 0; level < depth; ++level) {
        QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, level == 0 ? "0 0 10 10 re f" : "/F Do");
        form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
        // A form looks /F up in its own resources, so each wrapping level gets a fresh dictionary
        // that names the level below.
        if (level > 0)
            form.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
        if (level > 0) form.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/F", inner);
        inner = pdf.makeIndirectObject(form);
    }
    QPDFObjectHandle page =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>"));
    page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
    page.getKey("/Resources").getKey("/XObject").replaceKey("/F", inner);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "/F Do"));
    QPDFPageDocumentHelper(pdf).addPage(page, false);
    return written(pdf);
}

// A page drawing images written inside its content and inside a form's.
QByteArray inlineImages() {
    QPDF pdf;
    pdf.emptyPDF();
    // Full key names here, abbreviated ones in the page's content. The data is two bytes, one for
    // each 8-bit gray sample of the 2×1 image.
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, "BI /Width 2 /Height 1 /BitsPerComponent 8 "
                                                              "/ColorSpace /DeviceGray ID \x10\xf0 EI");
    form.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>"));
    QPDFObjectHandle page =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>"));
    page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
    page.getKey("/Resources").getKey("/XObject").replaceKey("/F", pdf.makeIndirectObject(form));
    // The matrix stretches the unit square an image fills over the 100×100 page. The form is drawn
    // before Q, so its 1×1 box is stretched too. Inside BI, /F names the filter: hex digits giving
    // the four samples 00 ff ff 00. After EI, /F is the form.
    page.replaceKey("/Contents",
                    QPDFObjectHandle::newStream(&pdf, "q 100 0 0 100 0 0 cm BI /W 2 /H 2 /BPC 8 /CS "
                                                      "/G /F /AHx ID 00ff ff00> EI /F Do Q"));
    QPDFPageDocumentHelper(pdf).addPage(page, false);
    return written(pdf);
}

void fileTypes(const QString& scratch) {
    // Suffix numbers as the target lists them: "", .png, .jpg, .jpeg, .pdf, .txt, .ai, .svg, .bmp,
    // .gif, .tif, .webp, .heic.
    struct Picture {
        const char* name;
        int suffix;
        bool alpha;
        int orientation;
    };
    // The suffix list has no .avif, so a.avif goes under 12, the .heic name. Orientations 6 and 3
    // make the target decode turned images; its size check compares width times height, which a
    // quarter turn leaves the same.
    for (const Picture& p :
         {Picture{"a.png", 1, true, 1}, Picture{"a.jpg", 2, false, 6}, Picture{"a.bmp", 8, false, 1},
          Picture{"a.gif", 9, true, 1}, Picture{"a.tif", 10, false, 3}, Picture{"a.webp", 11, true, 1},
          Picture{"a.heic", 12, false, 1}, Picture{"a.avif", 12, false, 1}}) {
        const QString path = scratch + "/" + p.name;
        Fixtures::image(path, 16, 12, p.alpha, p.orientation);
        const QByteArray bytes = Fixtures::read(path);
        // The ending only keeps the three seeds of a picture apart. The target names its file by
        // the leading byte.
        typed(p.suffix, QString(p.name) + ".named", bytes);
        // The same content under a name that declares nothing, or something else.
        typed(0, QString(p.name) + ".bare", bytes);
        typed(5, QString(p.name) + ".txt", bytes);
    }
    struct Header {
        const char* name;
        quint32 width, height;
    };
    // cap.png claims 300,000,000 pixels, over.png one row of 20,000 more, and line.png the same
    // count as cap.png in a single row. vast.png claims 2^32, a product that wraps to 0 in 32
    // bits. All exceed the 1,000,000 pixels up to which the target decodes, so only their headers
    // matter.
    for (const Header& h : {Header{"cap.png", 20000, 15000}, Header{"over.png", 20000, 15001},
                            Header{"vast.png", 65536, 65536}, Header{"line.png", 300000000, 1}}) {
        Fixtures::pngHeaderOnly(scratch + "/" + h.name, h.width, h.height);
        typed(1, h.name, Fixtures::read(scratch + "/" + h.name));
    }
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
                           "<rect width=\"100\" height=\"50\" fill=\"red\"/></svg>";
    typed(7, "drawing.svg", svg);
    // No width or height, so only the viewBox tells a size.
    typed(7, "viewbox.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 30 20\"><circle r=\"5\"/></svg>");
    // A very long side but only 300,000 pixels.
    typed(7, "huge.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"3\"/>");
    typed(5, "svg.txt", svg);
    // The drawing target: a byte choosing a page (even) or an SVG (odd), then the file.
    seed("drawing", "drawing.svg", "\x01" + svg);
    // The escape \x01 ends at "<", which is no hex digit. Text starting with a to f or a digit
    // would be swallowed into it.
    seed("drawing", "blur.svg",
         "\x01<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"300\"><filter id=\"b\">"
         "<feGaussianBlur stdDeviation=\"20\"/></filter><rect width=\"300\" height=\"300\" "
         "filter=\"url(#b)\"/></svg>");
    // The embedded images target: drawings carrying images, spelled the ways a drawing can.
    Fixtures::image(scratch + "/small.png", 4, 3);
    const QByteArray small = "data:image/png;base64," + Fixtures::read(scratch + "/small.png").toBase64();
    // &#100; is the letter d, and mid(1) drops the d it stands for. The address is whole only once
    // the XML is parsed; a search of the raw text for "data:" misses it.
    const QByteArray image =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"8\" height=\"8\"><image width=\"8\" height=\"8\" xlink:href=\"&#100;" +
        small.mid(1) + "\"/></svg>";
    seed("embedded_images", "reference.svg", image);
    // The same image twice: through an entity declared in the DOCTYPE, and inside a url() in a
    // style attribute.
    seed("embedded_images", "entity.svg",
         "<!DOCTYPE svg [<!ENTITY i \"" + small +
             "\">]><svg xmlns=\"http://www.w3.org/2000/svg\"><filter "
             "id=\"f\"><feImage href=\"&i;\"/></filter><rect style=\"fill:url('" +
             small + "')\" filter=\"url(#f)\"/></svg>");
    // Two levels deep: the embedded SVG carries the PNG itself.
    seed("embedded_images", "nested.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"data:image/svg+xml;base64," +
             image.toBase64() + "\"/></svg>");
    seed("embedded_images", "drawing.svg", svg);
    Fixtures::pdf(scratch + "/one.pdf", 1);
    const QByteArray pdf = Fixtures::read(scratch + "/one.pdf");
    typed(4, "one.pdf", pdf);
    typed(6, "art.ai", pdf);
    // The target demands a PDF only when the header lies in the first 16 bytes. After 200 spaces
    // either answer passes, as long as the functions agree with each other.
    typed(0, "late header", QByteArray(200, ' ') + pdf);
    typed(5, "late header.txt", QByteArray(200, ' ') + pdf);
    // The suffix byte alone: a file of no bytes and no extension.
    typed(0, "empty", {});
}

void pdfs(const QString& scratch) {
    // make must have written the file at path when it returns, because it is read back at once.
    // Seeds added this way serve both targets, the drawing one behind an even byte for a page;
    // those passed to seed directly serve the probe alone.
    const auto add = [&](const QString& name, auto make) {
        const QString path = scratch + "/" + name;
        make(path);
        seed("pdf_probe", name, Fixtures::read(path));
        seed("drawing", name, QByteArray(1, '\0') + Fixtures::read(path));
    };
    add("one.pdf", [](const QString& p) { Fixtures::pdf(p, 1); });
    add("inline.pdf", [](const QString& p) { Fixtures::bytes(p, inlineImages()); });
    add("three.pdf", [](const QString& p) { Fixtures::pdf(p, 3, 842, 595); });
    add("turned.pdf", [](const QString& p) { Fixtures::pdf(p, 2, 595, 842, {}, {}, 90); });
    add("locked.pdf", [](const QString& p) { Fixtures::pdf(p, 1, 595, 842, "secret", "owner"); });
    add("restricted.pdf", [](const QString& p) { Fixtures::pdf(p, 1, 595, 842, {}, "owner"); });
    add("photo.pdf", [](const QString& p) {
        Fixtures::photoPdf(p, {.pages = 1, .imageWidth = 24, .imageHeight = 16, .jpeg = true});
    });
    seed("pdf_probe", "forms.pdf", nestedForms(8));
    Fixtures::pdf(scratch + "/cut.pdf", 2);
    const QByteArray whole = Fixtures::read(scratch + "/cut.pdf");
    // A PDF keeps its cross-reference table and trailer at the end, so the first half lacks them.
    seed("pdf_probe", "cut.pdf", whole.left(whole.size() / 2));
    QByteArray noXref = whole;
    // This also changes the end of "startxref". The replacement is as long as the original, so no
    // other byte moves.
    noXref.replace("xref", "xxxx");
    seed("pdf_probe", "noxref.pdf", noXref);
    // Works only while the fixture spells the page size exactly so; otherwise the seed is just the
    // whole file. The new text is 5 bytes shorter, so offsets behind it no longer match.
    seed("pdf_probe", "banner.pdf", QByteArray(whole).replace("595.000000 842.000000", "99999999999999 1"));
}

void trees() {
    // Operations as the expansion target reads them: op, name length, name, then its argument.
    const auto file = [](const QByteArray& name, char content) {
        // The length is a single byte, so names must stay short. file("a.pdf", 1) gives 0, 5, the
        // five letters, 1.
        return QByteArray(1, '\0') + char(name.size()) + name + content;
    };
    const auto folder = [](const QByteArray& name) { return QByteArray(1, '\2') + char(name.size()) + name; };
    const auto link = [](const QByteArray& name, char to) {
        return QByteArray(1, '\4') + char(name.size()) + name + to;
    };
    // Plain text order puts b10 before b9 and B2 before both, unlike an order by number that
    // ignores case.
    seed("expand", "photos",
         file("b10.png", 0) + file("b9.png", 0) + file("B2.png", 0) + file(".hidden.png", 0));
    seed("expand", "mixed",
         file("a.pdf", 1) + file("notes.txt", 2) + file("noname", 0) + file("empty.png", 3) +
             folder("Album.png") + file("inner.jpg", 4) + QByteArray(1, '\3') + char(1) + "x" +
             link("link.png", 1));
    // Operations without a helper are spelled by hand, and the length byte must match the name: 8
    // for "dead.png".
    seed("expand", "odd",
         QByteArray(1, '\5') + char(8) + "dead.png" + QByteArray(1, '\6') + char(8) + "loop.png" +
             QByteArray(1, '\7') + char(8) + "fifo.png" + file("ok.gif", 0));
}

void sizes() {
    int n = 0;
    // This target has no leading byte; the whole input is the text. Among the entries are a comma
    // as decimal and as thousands mark, blanks inside a number, 1e30, which is beyond 64 bits, and
    // hex, inf and nan, which C number parsing accepts.
    for (const char* typed :
         {"1.5MB", "300 KB",    "2",    "1,5 m", "0.5", "1e3k",        "1.5 GB", "k",
          "",      "-1",        "10kb", "9.9kb", "200", "200.0000001", "201",    "1 . 5 M B",
          "1e30",  "10,000 KB", "0x10", "inf",   "nan", "+5"})
        seed("size_limit", QStringLiteral("typed-%1").arg(++n), typed);
}

void slots() {
    QJsonArray six;
    for (const Slot& slot : Slots::defaults())
        six.append(slot.toJson());
    const QByteArray plain = QJsonDocument(six).toJson(QJsonDocument::Compact);
    seed("slots", "defaults", QByteArray(1, '\0') + plain);
    seed("slots", "defaults.text", QByteArray(1, '\1') + plain);

    // A copy that detaches at the first write, so six stays unchanged for the five-entry seed. The
    // edits reach index 4, so the defaults must have at least five entries.
    QJsonArray edited = six;
    // toObject gives a copy; an edit counts only once the object is assigned back.
    QJsonObject first = edited[0].toObject();
    first["limit"] = 300000;
    first["name"] = QString::fromUtf8("웹 올리기");
    // The bookmark depends on this machine's temporary folder. If none can be made, the fallback
    // text still encodes as Base64 but is no bookmark.
    const QByteArray bookmark = FolderBookmark::make(QDir::tempPath()).value_or("no bookmark");
    first["place"] = QJsonObject{{"folder", QJsonObject{{"_0", QString::fromLatin1(bookmark.toBase64())}}}};
    edited[0] = first;
    QJsonObject second = edited[1].toObject();
    second["format"] = "avif";
    second["place"] = QJsonObject{{"beside", QJsonObject{}}};
    edited[1] = second;
    QJsonObject third = edited[2].toObject();
    // A fraction, where a byte count is a whole number.
    third["limit"] = 1.5;
    edited[2] = third;
    // Two identical entries, with everything that should tell them apart repeated.
    edited[3] = edited[4];
    seed("slots", "edited", QByteArray(1, '\0') + QJsonDocument(edited).toJson(QJsonDocument::Compact));
    QJsonArray five = six;
    five.removeLast();
    seed("slots", "five", QByteArray(1, '\2') + QJsonDocument(five).toJson(QJsonDocument::Compact));
    seed("slots", "broken", QByteArray(1, '\0') + plain.left(plain.size() / 2));
}

void mergeNames() {
    int n = 0;
    // 140 syllables of 3 bytes each are 420 bytes, well over the 200 a cleaned name may take.
    const QString longName = QString::fromUtf8("가나다라마바사").repeated(20);
    // The emoji is four people joined by three joiners, 25 bytes each time, and the accented e is
    // two code points in 3 bytes. Repeated, both pass 200 bytes, so the cut can fall inside a
    // character the user sees as one.
    for (const QString& typed :
         {QStringLiteral("보고서.pdf"), QStringLiteral("  a/b:c .PDF "), QStringLiteral(" .pdf "),
          QStringLiteral(".."), QStringLiteral("x\n\ty\u0085z"), longName,
          QString::fromUtf8("👩‍👩‍👧‍👦").repeated(30),
          QString::fromUtf8("e\u0301").repeated(150), QStringLiteral("report.pdf.pdf")})
        seed("merge_name", QStringLiteral("typed-%1").arg(++n), QByteArray(1, '\0') + typed.toUtf8());
    // A high surrogate with no low one has no UTF-8 form, and toUtf8 would replace it. So the
    // three units go in as 6 raw bytes in the machine's own order, as the target copies them back.
    const QString lone = QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b");
    seed("merge_name", "lone-surrogate",
         QByteArray(1, '\1') + QByteArray(reinterpret_cast<const char*>(lone.utf16()), lone.size() * 2));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    out = QFile::decodeName(argv[1]);
    // Removed with its contents when main returns. The writers share it, and one.pdf is written by
    // two of them, which works because each reads its file back before the next one runs.
    QTemporaryDir scratch;
    fileTypes(scratch.path());
    pdfs(scratch.path());
    trees();
    sizes();
    slots();
    mergeNames();
    return 0;
}
