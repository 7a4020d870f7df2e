#pragma once
// Builds PDF objects with qpdf: image XObjects from JPEG bytes (embedded as they are) or from
// pixels (Flate, alpha as a soft mask), pages that show one image, and a source page placed
// onto a new page as a form XObject, so its text and vectors stay what they are.

#include "PdfSpool.h"

#include <QByteArray>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <vips/vips8>

#include <functional>

namespace PdfBuilder {

// A JPEG image XObject holding the bytes unchanged. The colour space follows the bands (1 grey,
// 3 RGB); an ICC profile, when given, makes it ICC-based, since viewers ignore one inside a JPEG.
// With a spool, the bytes wait there, not in memory, until the document is written.
QPDFObjectHandle jpegImage(QPDF& pdf, const QByteArray& jpeg, int width, int height, int bands,
                           const QByteArray& iccProfile = {},
                           const std::shared_ptr<PdfSpool>& spool = nullptr);
// A lossless image XObject from 8-bit grey or RGB pixels, with or without alpha. make gives the
// image: once now for its size, then each time the document is written, when its pixels are
// produced and let go once its streams are out, so images are held one at a time, not all.
QPDFObjectHandle pixelImage(QPDF& pdf, std::function<vips::VImage()> make);
// The content that draws image over the rectangle (x, y, width, height), in points.
std::string imageContent(const std::string& name, double x, double y, double width, double height);
// A page of width × height points showing image over its whole area. An image stored turned or
// mirrored (orientation 2…8, as a camera's tag names it) is drawn upright: width and height are
// then the upright picture's.
QPDFObjectHandle imagePage(QPDF& pdf, QPDFObjectHandle image, double width, double height, int orientation = 1);
// A new page of pdf showing a page of another document, upright, as a form XObject: its size is
// the page's media box (width and height swapped for a quarter turn), its content stays vector.
// The other document must stay open until pdf is written.
QPDFObjectHandle placedPage(QPDF& pdf, QPDFPageObjectHelper& source);
// The page's own quarter turns as 0, 90, 180 or 270 degrees clockwise, whatever multiple of 90
// it names (-90 is 270, 450 is 90); 0 when it names none or no multiple of 90.
int rotation(QPDFPageObjectHelper& page);
// The size of a page as a viewer shows it upright: its media box, turned by its rotation.
std::pair<double, double> uprightSize(QPDFPageObjectHelper& page);

// Replaces what page shows by image over the rectangle, keeping the page's boxes, rotation and
// annotations.
void showOnly(QPDF& pdf, QPDFPageObjectHelper& page, QPDFObjectHandle image, double x, double y, double width,
              double height);

} // namespace PdfBuilder
