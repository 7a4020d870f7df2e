#pragma once
// The state of one merge-order window: the files in the order shown and merged (a list model),
// their thumbnails and page counts loaded in the background, the typed name and the default name
// shown in its place, and the fixed suffix and page total. Views observe it through its model
// and signals; it knows none of them.

#include "OrderModel.h"
#include "OrderPictures.h"
#include "engine/SourceImage.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class OrderSession : public QObject {
    Q_OBJECT
public:
    // sources in the order of the gesture; pages the number of pages the merged PDF is expected
    // to have; limit the merge's byte limit, shown in the suffix.
    OrderSession(const std::vector<SourceImage>& sources, int pages, std::optional<qint64> limit,
                 QObject* parent = nullptr);

    OrderModel& model() { return files; }
    const OrderModel& model() const { return files; }
    OrderPictures& pictures() { return loaded; }
    const OrderPictures& pictures() const { return loaded; }
    const std::vector<SourceImage>& sources() const { return files.files(); }

    // The name field's text.
    const QString& nameText() const { return typedName; }
    void setNameText(const QString& text);
    // The default name of the merged file for the current order.
    const QString& placeholder() const { return defaultShown; }
    // What follows the name: ".pdf", or " (1.5 MB).pdf" with a limit.
    const QString& suffix() const { return nameSuffix; }
    int pageTotal() const { return expectedPages; }

    // Run by the window's Merge button and by Return; set by the window.
    std::function<void()> merge = [] {};
    // Run by the Cancel button and by Escape; set by the window.
    std::function<void()> cancel = [] {};

    // "파일 3개 · 9쪽" in the interface language.
    QString countText() const;
    QStringList paths() const;
    // The height the window gives the grid: one row of cards below five files, else two.
    int gridHeight() const;

    static QString defaultName(const std::vector<SourceImage>& files);

    // Moves the files at the given rows (ascending) in front of row to, as one block: a single
    // file as a row move, several as a new list.
    void move(const std::vector<int>& rows, int to);
    void sortByName();

Q_SIGNALS:
    void nameTextChanged();
    void placeholderChanged();
    // A move has put the moved files together, count of them from row first on.
    void filesMoved(int first, int count);
    // The files have been put in order by name.
    void sortedByName();

private:
    void orderChanged();

    OrderPictures loaded;
    OrderModel files;
    QString typedName;
    QString defaultShown;
    QString nameSuffix;
    int expectedPages = 0;
};
