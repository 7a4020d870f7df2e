#pragma once
// Bounds on what a PDF can make the engine do. A small file can hold a stream that inflates
// without end, a page drawn through thousands of nested forms, or a page tree thousands of levels
// deep, and the PDF library follows nesting by recursion until the stack runs out. A PDF beyond
// these bounds is not worked on: it counts as unreadable.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstddef>
#include <optional>
#include <string>

namespace PdfLimits {

// The most bytes a page's drawing (its content streams and the forms and patterns it draws) may
// hold once decompressed.
constexpr std::size_t drawingBytes = std::size_t(128) << 20;
// The deepest nesting of the page tree, and of the objects a page refers to.
constexpr int nesting = 1000;

// The most objects one page may refer to, counting every value inside them, and the most tokens
// one object of the file may hold before its stream data: the library keeps each of them as an
// object of a few hundred bytes, so a small file of millions of them would take gigabytes.
constexpr long long pageObjects = 500'000;
constexpr long long objectTokens = 1'000'000;

// Whether no object stored in the file (outside object streams) holds more than objectTokens
// before its stream data; found out with the tokenizer alone, before the library builds any of
// them. Objects of up to a megabyte are not looked at: they cannot hold that many.
bool objectsWithin(QPDF& pdf);
// Whether the page tree nests no deeper than `nesting` and no page node also has pages under
// it. Reads the tree only, not the pages.
bool pageTreeWithin(QPDF& pdf);
// Whether the page's drawing holds at most drawingBytes, nothing it refers to nests deeper than
// `nesting` and it refers to at most pageObjects objects. Other pages and the page tree are not followed.
bool pageWithin(QPDFPageObjectHelper& page);
// Whether every page is.
bool pagesWithin(QPDF& pdf);
// Whether the page is within the bounds above and no image it draws, as an image of its own or
// inside its drawings, declares more than the cap on an image file of its own
// (PixelCap::maxPixels), found before any image is decoded: for
// pages that are drawn, not only copied.
bool pageDrawable(QPDFPageObjectHelper& page);
// The stream's data decoded as far as level goes; none when it cannot be decoded or would hold
// more than maxBytes, which is found out before more than that is decoded.
std::optional<std::string> decoded(QPDFObjectHandle stream, qpdf_stream_decode_level_e level,
                                   std::size_t maxBytes);

} // namespace PdfLimits
