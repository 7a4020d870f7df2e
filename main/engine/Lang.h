#pragma once
// The interface language.

#include <QString>

#include <optional>

enum class Lang { ko, en, ja };

QString toString(Lang lang);
// Exactly "ko", "en" or "ja" (case-sensitive); anything else gives none.
std::optional<Lang> langFromString(const QString& text);
