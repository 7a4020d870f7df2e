#pragma once
// The model of one merge-order window: the files in the order shown and merged, the typed name
// and the default name shown in its place, the fixed suffix and page total, and the thumbnails
// and page counts loaded in the background. It drives the grid's cards through a weak reference
// to the grid, which the grid sets when it is made.

#include "engine/SourceImage.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class OrderCollectionView;

class OrderSession : public QObject {
    Q_OBJECT
public:
    struct Entry {
        SourceImage source;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // sources in the order of the gesture; pages the number of pages the merged PDF is expected
    // to have; limit the merge's byte limit, shown in the suffix.
    OrderSession(const std::vector<SourceImage>& sources, int pages, std::optional<qint64> limit,
                 QObject* parent = nullptr);

    const std::vector<Entry>& entries() const { return m_entries; }
    // Also sets the placeholder to the default name of the new order.
    void setEntries(std::vector<Entry> entries);
    std::vector<SourceImage> sources() const;

    // The name field's text.
    const QString& nameText() const { return m_nameText; }
    void setNameText(const QString& text);
    // The default name of the merged file for the current order.
    const QString& placeholder() const { return m_placeholder; }
    // What follows the name: ".pdf", or " (1.5 MB).pdf" with a limit.
    const QString& suffix() const { return m_suffix; }
    int pageTotal() const { return m_pageTotal; }

    const QHash<QString, QImage>& thumbs() const { return m_thumbs; }
    const QHash<QString, int>& pages() const { return m_pages; }
    const QSet<QString>& loading() const { return m_loading; }

    OrderCollectionView* grid() const;
    // Held weakly: the grid belongs to the window's view.
    void setGrid(OrderCollectionView* grid);

    // Run by the window's Merge button and by Return; set by the window.
    std::function<void()> merge = [] {};
    // Run by the Cancel button and by Escape; set by the window.
    std::function<void()> cancel = [] {};

    // "파일 3개 · 9쪽" in the interface language.
    QString countText() const;
    QStringList urls() const;
    // The height the window gives the grid: one row of cards below five files, else two.
    int gridHeight() const;
    std::optional<QImage> thumb(const QString& url) const;
    // The loaded page count, 1 until loaded.
    int pageCount(const QString& url) const;

    static QString defaultName(const std::vector<Entry>& entries);

    // Loads the file's thumbnail and page count once, in the background.
    void load(const QString& url);
    // Redraws the visible cards of the file.
    void refresh(const QString& url);
    // Moves the dragged positions (ascending) in front of position to, as a dropped block.
    void move(const std::vector<int>& items, int to);
    // Rewrites the number badges of the visible cards.
    void renumber();
    void sortByName();

Q_SIGNALS:
    void nameTextChanged();
    void placeholderChanged();

private:
    void finishLoad(const QString& url, const std::optional<QImage>& thumbnail, int pages);

    std::vector<Entry> m_entries;
    QString m_nameText;
    QString m_placeholder;
    QString m_suffix;
    int m_pageTotal = 0;
    QHash<QString, QImage> m_thumbs;
    QHash<QString, int> m_pages;
    QSet<QString> m_loading;
    QPointer<OrderCollectionView> m_grid;
};
