#pragma once
// The images a PDF content stream carries inside itself (BI … ID … EI), read as far as their
// dictionaries: a few bytes of drawing can declare an image of any size, which the renderer
// would set aside whole before it reads a pixel.

#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <string_view>

namespace InlineImages {

// Calls visit with each image's dictionary, in the order drawn, until it answers false, and then
// answers false itself. Only the numeric entries are kept: a key given twice keeps its larger
// value, since readers differ on which of the two holds.
bool each(std::string_view content, const std::function<bool(QPDFObjectHandle dictionary)>& visit);

} // namespace InlineImages
