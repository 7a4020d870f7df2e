#pragma once
// Checks a PDF just written in memory without opening it as a document: its cross-reference
// table, the index a reader goes by, must be whole and point at every object it lists. For
// files written with a classic table (no cross-reference streams), as the split writes its parts.

#include <string_view>

namespace PdfCrossReference {

// Whether bytes begin as a PDF and end with the table's offset and the end-of-file mark, the
// offset leads to a well-formed table followed by its trailer, and every object the table lists
// as in use begins, at its offset before the table, with its own number and generation.
bool holds(std::string_view bytes);

} // namespace PdfCrossReference
