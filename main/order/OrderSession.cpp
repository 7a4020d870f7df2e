#include "OrderSession.h"

#include "MergeOrder.h"
#include "OrderCollectionView.h"
#include "Thumbnail.h"
#include "engine/ConversionError.h"
#include "engine/InputDetection.h"
#include "engine/LS.h"
#include "engine/OutputNames.h"
#include "platform/WhenFinished.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

constexpr int thumbnailPixels = 240;

std::vector<OrderSession::Entry> entriesOf(const std::vector<SourceImage>& sources) {
    std::vector<OrderSession::Entry> entries;
    entries.reserve(sources.size());
    for (const SourceImage& source : sources)
        entries.push_back({source});
    return entries;
}

std::vector<SourceImage> sourcesOf(const std::vector<OrderSession::Entry>& entries) {
    std::vector<SourceImage> sources;
    sources.reserve(entries.size());
    for (const OrderSession::Entry& entry : entries)
        sources.push_back(entry.source);
    return sources;
}

struct Loaded {
    std::optional<QImage> thumbnail;
    int pages = 1;
};

// The page count of a PDF (1 when it cannot be read), 1 for anything else.
int countPages(const QString& url) {
    if (!ImageConverter::isPdf(url)) return 1;
    try {
        return ImageConverter::validate(url);
    } catch (const ConversionError&) {
        return 1;
    }
}

} // namespace

OrderSession::OrderSession(const std::vector<SourceImage>& sources, int pages, std::optional<qint64> limit,
                           QObject* parent)
    : QObject(parent)
    , m_entries(entriesOf(sources))
    , m_placeholder(defaultName(m_entries))
    , m_suffix(ImageConverter::tagSuffix(ImageConverter::tags(std::nullopt, std::nullopt, limit)) +
               QStringLiteral(".pdf"))
    , m_pageTotal(std::max(pages, int(sources.size()))) {}

void OrderSession::setEntries(std::vector<Entry> entries) {
    m_entries = std::move(entries);
    // The default name follows the first file, so it changes with the order.
    m_placeholder = defaultName(m_entries);
    Q_EMIT placeholderChanged();
}

std::vector<SourceImage> OrderSession::sources() const {
    return sourcesOf(m_entries);
}

OrderCollectionView* OrderSession::grid() const {
    return m_grid;
}

void OrderSession::setGrid(OrderCollectionView* grid) {
    m_grid = grid;
}

void OrderSession::setNameText(const QString& text) {
    if (text == m_nameText) return;
    m_nameText = text;
    Q_EMIT nameTextChanged();
}

QString OrderSession::countText() const {
    return L(LS::format("파일 %@개 · %@쪽", qint64(m_entries.size()), m_pageTotal));
}

QStringList OrderSession::urls() const {
    QStringList urls;
    for (const Entry& entry : m_entries)
        urls.append(entry.source.path);
    return urls;
}

int OrderSession::gridHeight() const {
    return m_entries.size() < 5 ? 200 : 470;
}

std::optional<QImage> OrderSession::thumb(const QString& url) const {
    const auto found = m_thumbs.constFind(url);
    if (found == m_thumbs.constEnd()) return std::nullopt;
    return *found;
}

int OrderSession::pageCount(const QString& url) const {
    return m_pages.value(url, 1);
}

QString OrderSession::defaultName(const std::vector<Entry>& entries) {
    const auto place = ImageConverter::combinedPlace(sourcesOf(entries));
    return place ? place->base : QString();
}

void OrderSession::load(const QString& url) {
    if (m_thumbs.contains(url) || m_loading.contains(url)) return;
    m_loading.insert(url);
    // The work touches nothing of the session; the results come back on the main thread, and
    // only while the session is still there.
    const auto work = [url] { return Loaded{Thumbnail::make(url, thumbnailPixels), countPages(url)}; };
    whenFinished(QtConcurrent::run(QThreadPool::globalInstance(), work), this,
                 [this, url](const QFuture<Loaded>& done) {
                     const Loaded& loaded = done.result();
                     finishLoad(url, loaded.thumbnail, loaded.pages);
                 });
}

void OrderSession::finishLoad(const QString& url, const std::optional<QImage>& thumbnail, int pages) {
    m_loading.remove(url);
    QImage image = thumbnail.value_or(QImage());
    if (image.isNull()) image = QFileIconProvider().icon(QFileInfo(url)).pixmap(64).toImage();
    m_thumbs.insert(url, image);
    m_pages.insert(url, pages);
    refresh(url);
}

void OrderSession::refresh(const QString& url) {
    if (!m_grid) return;
    for (int position : m_grid->visibleRows())
        if (position < int(m_entries.size()) && m_entries[size_t(position)].source.path == url)
            m_grid->refreshItem(position);
}

void OrderSession::move(const std::vector<int>& items, int to) {
    const int count = int(m_entries.size());
    const std::vector<int> order = MergeOrder::reordered(count, items, to);
    bool unchanged = true;
    for (int i = 0; i < count && unchanged; ++i)
        unchanged = order[size_t(i)] == i;
    if (unchanged || !m_grid) return;

    std::vector<Entry> moved;
    moved.reserve(m_entries.size());
    for (int position : order)
        moved.push_back(m_entries[size_t(position)]);
    const int smallest = items.empty() ? 0 : *std::min_element(items.begin(), items.end());
    const auto found = std::find(order.begin(), order.end(), smallest);
    const int start = found == order.end() ? 0 : int(found - order.begin());

    if (items.size() == 1) {
        QPointer<OrderSession> self(this);
        m_grid->moveItem(
            items.front(), start, [&] { setEntries(std::move(moved)); },
            [self] {
                if (self) self->renumber();
            });
    } else {
        m_grid->reloadData([&] { setEntries(std::move(moved)); });
    }
    m_grid->selectItems(start, std::min(count, start + int(items.size())));
}

void OrderSession::renumber() {
    if (m_grid) m_grid->renumber();
}

void OrderSession::sortByName() {
    const std::vector<SourceImage> current = sources();
    const std::vector<SourceImage> sorted = MergeOrder::byName(current);
    if (sorted == current) return;
    if (!m_grid) {
        setEntries(entriesOf(sorted));
        return;
    }
    m_grid->reloadData([&] { setEntries(entriesOf(sorted)); });
    m_grid->scrollToTop();
}
