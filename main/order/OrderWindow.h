#pragma once
// The merge-order window: the files of a merge as cards to put in order and name. Not part of
// this build yet: showing it does nothing and no merge starts from it.

#include "engine/SourceImage.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class OrderWindow {
public:
    using Merge =
        std::function<void(const std::vector<SourceImage>& ordered, const std::optional<QString>& name)>;
    // Opens the window on the files of a merge of pages pages under an optional byte limit; merge
    // receives the files in the chosen order and the typed name.
    static void show(const std::vector<SourceImage>& files, qint64 pages, std::optional<qint64> limit,
                     Merge merge);
};
