#pragma once
// Hostile PDFs written object by object for the tests, small files that make a reader work hard.

#include "Fixtures.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// A PDF written object by object, as a hostile file would be: nothing here walks the structure,
// so any nesting can be written.
class RawPdf {
public:
    // Adds an object and returns its number.
    int add(const QByteArray& object) {
        objects.append(object);
        return int(objects.size());
    }
    int addStream(const QByteArray& dictionary, const QByteArray& data) {
        QByteArray d = dictionary;
        d.chop(2);
        return add(d + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
                   "\nendstream");
    }
    // Reserves a number for an object written later with set().
    int reserve() { return add({}); }
    void set(int number, const QByteArray& object) { objects[number - 1] = object; }
    static QByteArray ref(int number) { return QByteArray::number(number) + " 0 R"; }

    void write(const QString& path, int root) const {
        QByteArray out = "%PDF-1.5\n";
        std::vector<qsizetype> offsets;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            offsets.push_back(out.size());
            out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (qsizetype offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root " + ref(root) +
               " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        Fixtures::bytes(path, out);
    }

private:
    QList<QByteArray> objects;
};

// A one-page PDF whose page draws `content` with `resources`; returns nothing, writes path.
inline void onePage(const QString& path, RawPdf& pdf, const QByteArray& resources, int content,
                    const QByteArray& box = "[0 0 595 842]") {
    const int pages = pdf.reserve();
    const int page = pdf.add("<< /Type /Page /Parent " + RawPdf::ref(pages) + " /MediaBox " + box +
                             " /Resources " + resources + " /Contents " + RawPdf::ref(content) + " >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + RawPdf::ref(page) + "] /Count 1 >>");
    pdf.write(path, pdf.add("<< /Type /Catalog /Pages " + RawPdf::ref(pages) + " >>"));
}

// A one-page PDF whose page draws the object `drawn`, an image or a form, over the whole page.
inline void pageDrawing(const QString& path, RawPdf& pdf, int drawn) {
    onePage(path, pdf, "<< /XObject << /X0 " + RawPdf::ref(drawn) + " >> >>",
            pdf.addStream("<< >>", "q 595 0 0 842 0 0 cm /X0 Do Q"));
}

// A page drawing a form that draws the next one `draws` times, depth levels down: draws^depth
// drawings of the innermost.
inline void nestedForms(const QString& path, int depth, int draws = 1) {
    RawPdf pdf;
    int inner = pdf.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 595 842] >>", "0 0 100 100 re f");
    const QByteArray drawInner = QByteArray("/F Do ").repeated(draws).trimmed();
    for (int level = 1; level < depth; ++level)
        inner = pdf.addStream(
            "<< /Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /XObject << /F " +
                RawPdf::ref(inner) + " >> >> >>",
            drawInner);
    onePage(path, pdf, "<< /XObject << /F " + RawPdf::ref(inner) + " >> >>", pdf.addStream("<< >>", "/F Do"));
}
