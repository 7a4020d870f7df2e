#pragma once
// Small input files made on the spot: images in every format, PDFs, odd files.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Fixtures {

// A smooth colour image of w × h pixels (with alpha when asked) written by libvips; the format
// follows the file's extension (.jpg .png .webp .tif .gif .heic .avif); .bmp is written by Qt.
// orientation 2…8 stores that orientation tag (JPEG, PNG, WebP, TIFF).
void image(const QString& path, int width, int height, bool alpha = false, int orientation = 1);
// A PNG that holds only its header: any size, no pixels.
void pngHeaderOnly(const QString& path, quint32 width, quint32 height);
// A PNG (mild noise, the same on every call) whose pixel data ends three rows short, every
// checksum right: a decoder finds the damage only in the last rows.
void damagedPng(const QString& path, int width, int height);
// The file at path with count bytes from fraction 0…1 of its length inverted.
void flipBytes(const QString& path, double fraction, int count);
// A PDF of text pages, each of pageWidth × pageHeight points, written by qpdf; userPassword
// makes it locked (needs the password to open), ownerPassword only restricts it; rotate sets the
// pages' /Rotate.
void pdf(const QString& path, int pages, double pageWidth = 595, double pageHeight = 842,
         const QString& userPassword = {}, const QString& ownerPassword = {}, int rotate = 0);
// A PDF whose pages each show a photo-like picture of imageWidth × imageHeight pixels over an
// A4 page, stored losslessly (Flate) or as JPEG; with caption, each page also has that text.
// rotate sets the pages' /Rotate.
struct PhotoPdf {
    int pages = 1;
    int imageWidth = 800;
    int imageHeight = 600;
    bool jpeg = false;
    QString caption = QString();
    int rotate = 0;
};
void photoPdf(const QString& path, const PhotoPdf& options);
void bytes(const QString& path, const QByteArray& content);
QByteArray read(const QString& path);

} // namespace Fixtures
