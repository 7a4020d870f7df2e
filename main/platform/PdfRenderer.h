#pragma once
// Draws PDF pages into bitmaps of an exact pixel size and reads their text, through poppler.
// Sizes are in points as a viewer shows the page: its crop box, with its rotation applied. The
// drawing itself, and the text test of pages from outside, run in the bounded drawing helper under
// the limits the renderer was opened with. One renderer serves one thread.

#include "BoundedDrawing.h"

#include <QSizeF>
#include <QString>

#include <vips/vips8>

#include <memory>
#include <optional>

class PdfRenderer {
public:
    // None when the file is no PDF poppler can open without a password.
    static std::unique_ptr<PdfRenderer> open(const QString& path, const BoundedDrawing::Limits& limits = {});
    ~PdfRenderer();

    int pageCount() const;
    QSizeF pageSize(int index) const;
    // The page's text, none when the page is missing. Read here, without the drawing limits:
    // for files of our own.
    std::optional<QString> text(int index) const;
    // Whether the page has text other than white space, read in the drawing helper under its
    // limits; none when the page is missing or reading it fails or goes beyond the limits.
    std::optional<bool> hasText(int index) const;
    // The page drawn on white into width × height pixels (8-bit sRGB, three bands); none when
    // the page is missing, or drawing fails or goes beyond the drawing limits.
    std::optional<vips::VImage> render(int index, int width, int height) const;

private:
    PdfRenderer() = default;
    struct Document;
    std::unique_ptr<Document> document;
};
