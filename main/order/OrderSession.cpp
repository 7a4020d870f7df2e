/*
 * Turns the grid's drops and the sort button into changes of the file list, and keeps the default
 * name in step with the order. Both move and sortByName work out the new order first, leave
 * without a signal if nothing changes, then update the model, the default name and finally tell
 * the views, which thus see the finished state.
 */
#include "OrderSession.h"

#include "MergeOrder.h"
#include "engine/LS.h"
#include "engine/OutputNames.h"

#include <algorithm>

// loaded is declared before files, so it exists when the model takes a reference to it and
// outlives the model. The page total is at least one per file: 5 files given as 3 pages count as
// 5.
OrderSession::OrderSession(const std::vector<SourceImage>& sources, int pages, std::optional<qint64> limit,
                           QObject* parent)
    : QObject(parent)
    , files(sources, loaded)
    , defaultShown(defaultName(sources))
    , nameSuffix(ImageConverter::tagSuffix(ImageConverter::tags(std::nullopt, std::nullopt, limit)) +
                 QStringLiteral(".pdf"))
    , expectedPages(std::max(pages, int(sources.size()))) {}

void OrderSession::setNameText(const QString& text) {
    // Ends the round trip with the name field, which reports its text here and is told of changes
    // in turn.
    if (text == typedName) return;
    typedName = text;
    Q_EMIT nameTextChanged();
}

QString OrderSession::countText() const {
    return L(LS::format("파일 %@개 · %@쪽", qint64(sources().size()), expectedPages));
}

QStringList OrderSession::paths() const {
    QStringList paths;
    for (const SourceImage& source : sources())
        paths.append(source.path);
    return paths;
}

int OrderSession::gridHeight() const {
    return sources().size() < 5 ? 200 : 470;
}

QString OrderSession::defaultName(const std::vector<SourceImage>& files) {
    const auto place = ImageConverter::combinedPlace(files);
    return place ? place->base : QString();
}

void OrderSession::orderChanged() {
    // The default name follows the first file, so it changes with the order.
    defaultShown = defaultName(sources());
    Q_EMIT placeholderChanged();
}

void OrderSession::move(const std::vector<int>& rows, int to) {
    const int count = int(sources().size());
    // Entry i is the old row of the file that comes to stand at i. Rows 1 and 3 of five, moved in
    // front of 0, give 1 3 0 2 4.
    const std::vector<int> order = MergeOrder::reordered(count, rows, to);
    bool unchanged = true;
    for (int i = 0; i < count && unchanged; ++i)
        unchanged = order[size_t(i)] == i;
    if (unchanged) return;

    // The block starts where its lowest old row now stands: row 1 in that example, found at 0.
    const int smallest = rows.empty() ? 0 : *std::min_element(rows.begin(), rows.end());
    const auto found = std::find(order.begin(), order.end(), smallest);
    const int start = found == order.end() ? 0 : int(found - order.begin());
    if (rows.size() == 1) {
        // start counts rows after the move, as moveFile expects. A row move keeps the selection
        // and lets the grid slide its cards; a new list resets both.
        files.moveFile(rows.front(), start);
    } else {
        std::vector<SourceImage> moved;
        moved.reserve(sources().size());
        for (int row : order)
            moved.push_back(sources()[size_t(row)]);
        files.setFiles(std::move(moved));
    }
    orderChanged();
    Q_EMIT filesMoved(start, std::min(count, start + int(rows.size())) - start);
}

void OrderSession::sortByName() {
    std::vector<SourceImage> sorted = MergeOrder::byName(sources());
    if (sorted == sources()) return;
    files.setFiles(std::move(sorted));
    orderChanged();
    Q_EMIT sortedByName();
}
