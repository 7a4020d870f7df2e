#pragma once
// How large, in points, a page's own content draws each image it names: the current matrix at
// each "Do". The content is read by the tokenizer alone, under the bounds every reading of a
// page's content keeps: the drawing-bytes budget, the nesting depth (of saved graphics states)
// and the processor time of one drawing under the drawing limits given. Nothing of what it reads is
// kept but the sizes.

#include "BoundedDrawing.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace ImagePlacement {

// Width and height, in points, of the largest drawing of each name ("/Im1") the page's content
// draws; none when the content cannot be followed within the bounds.
using Sizes = std::map<std::string, std::pair<double, double>>;
std::optional<Sizes> drawnSizes(QPDFPageObjectHelper& page, const BoundedDrawing::Limits& limits);

} // namespace ImagePlacement
