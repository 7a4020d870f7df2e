#pragma once
// Characters as a reader counts them: a letter with its marks, or an emoji sequence, is one.

#include <QString>

namespace Characters {

int count(const QString& text);

} // namespace Characters
