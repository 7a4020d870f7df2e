#pragma once
// The aspect choices of the crop frame, in the order of the panel's buttons: free, four fixed
// ratios, and a custom output size.

#include <QString>

#include <optional>
#include <vector>

enum class CropRatio { free, square, portrait45, portrait34, wide169, custom };

namespace CropRatios {

const std::vector<CropRatio>& allCases();
// The stored word: "free", "square", "portrait45", "portrait34", "wide169", "custom".
QString toString(CropRatio ratio);
// Exactly one of the six stored words, else none.
std::optional<CropRatio> fromString(const QString& word);
// The button's text: "1:1", "4:5", "3:4", "16:9" as they are; free and custom in the interface
// language.
QString label(CropRatio ratio);
// Width over height; none for free and custom.
std::optional<double> value(CropRatio ratio);

} // namespace CropRatios
