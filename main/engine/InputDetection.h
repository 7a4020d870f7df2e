#pragma once
// What a dropped or chosen file is, and whether the engine can use it: type detection that
// trusts a name extension declaring an image or PDF and otherwise reads the first bytes; SVG
// drawn into a PNG; folders expanded into their images and PDFs; validation with the engine's
// errors; header reads.

#include "ConversionError.h"
#include "SourceImage.h"
#include "draw/PixelCap.h"
#include "platform/BoundedDrawing.h"
#include "platform/FileType.h"
#include "platform/ImageSource.h"
#include "platform/PdfDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ImageConverter {

// The largest accepted pixel count of one image.
inline constexpr qint64 maxPixels = PixelCap::maxPixels;
// The resolution PDF pages are rendered at, and the long side of a PDF page made from an image.
inline constexpr double pdfDpi = 200;
inline constexpr double pdfPageLongSide = 842;

std::optional<FileType> fileType(const QString& path);
bool isImage(const QString& path);
bool isPdf(const QString& path);
// An image or PDF the engine takes; an SVG only where SVG can be drawn.
bool isSupported(const QString& path);
// Whether SVG drawings can be drawn here; found once.
bool svgRenderable();
// The MIME types of the files the engine takes: the images its decoders read, SVG where it can be
// drawn, and PDF.
QStringList supportedTypes();

// Dropped files and folders, in drop order, into inputs: a folder gives the images and PDFs
// directly inside it, hidden items and subfolders left out, in file-manager order. Missing and
// unusable items are dropped silently; an image or PDF whose name is not valid UTF-8 is kept, to
// be reported as unreadable.
std::vector<SourceImage> expand(const QStringList& paths);

// The page count of a PDF, 1 for an image. Throws ConversionError: unreadable, locked, tooLarge.
// An SVG is drawn under drawingLimits.
int validate(const QString& path, const BoundedDrawing::Limits& drawingLimits = {});
// The file's image source (an SVG's is its PNG drawing). Throws unreadable or tooLarge.
ImageSource validatedSource(const QString& path, const BoundedDrawing::Limits& drawingLimits = {});
// Throws unreadable or locked.
std::shared_ptr<PdfDocument> openPdf(const QString& path);
// Not validated; none when the file cannot be read.
std::optional<ImageSource> headerSource(const QString& path);
// Width × height of the first image, at least 1.
qint64 pixelCount(const QString& path);
// The displayed width: the height for orientations 5 to 8; 0 when unknown.
qint64 orientedWidth(const QString& path);
// Bytes; 0 when unknown.
qint64 fileSize(const QString& path);
// What follows the last dot of the file's name; empty for none, a trailing dot, or a name that
// starts with its only dot.
QString extensionOf(const QString& path);

// The steps behind the operations above, open for tests.
std::optional<FileType> sniffedType(const QString& path, bool strictPdf);
std::optional<FileType> readType(const QString& path, bool strictPdf);
// The PNG drawing of SVG bytes: long side 2,048 pixels for small drawings, 8,192 at most.
std::optional<QByteArray> rasterize(const QByteArray& svg, const BoundedDrawing::Limits& drawingLimits = {});
ImageSource svgSource(const QString& path, const BoundedDrawing::Limits& drawingLimits = {});
std::size_t sniffCacheSize();
// How many files' detected types are remembered.
inline constexpr std::size_t sniffCacheCapacity = 20'000;

} // namespace ImageConverter
