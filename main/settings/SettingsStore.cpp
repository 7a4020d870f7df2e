#include "SettingsStore.h"

#include "SettingsWindow.h"
#include "engine/LS.h"
#include "engine/SaveLocation.h"
#include "engine/SizeLimit.h"
#include "engine/Slots.h"
#include "engine/widgets/SizeLimitDialog.h"
#include "platform/UserSettings.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace {

void assertMainThread() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

SettingsStore::SettingsStore(QObject* parent)
    : QObject(parent)
    , list(Slots::current())
    , folder(SaveLocation::bookmark())
    , asks(UserSettings::mergeAsksOrder.value())
    , formats(formatRows()) {}

std::vector<ImageFormat> SettingsStore::formatRows() {
    return ImageFormat::writableInMenuOrder();
}

std::size_t SettingsStore::indexOf(const QUuid& id) const {
    return std::size_t(std::find_if(list.begin(), list.end(), [&](const Slot& s) { return s.id == id; }) -
                       list.begin());
}

const Slot* SettingsStore::slot(const QUuid& id) const {
    const std::size_t k = indexOf(id);
    return k == list.size() ? nullptr : &list[k];
}

void SettingsStore::setSelected(const std::optional<QUuid>& id) {
    if (open == id) return;
    open = id;
    Q_EMIT changed();
}

void SettingsStore::setDragging(const std::optional<QUuid>& id) {
    if (dragged == id) return;
    dragged = id;
    Q_EMIT changed();
}

void SettingsStore::edit(const QUuid& id, const std::function<void(Slot&)>& change) {
    assertMainThread();
    const std::size_t k = indexOf(id);
    if (k == list.size()) return;
    change(list[k]);
    save();
    Q_EMIT changed();
}

void SettingsStore::save() {
    Slots::save(list);
}

void SettingsStore::setFormat(const QUuid& id, ImageFormat format) {
    edit(id, [&](Slot& slot) { slot.format = format; });
}

void SettingsStore::setName(const QUuid& id, const QString& name) {
    edit(id, [&](Slot& slot) { slot.name = Slots::clampName(name); });
}

void SettingsStore::setLimit(const QUuid& id, std::optional<qint64> limit) {
    edit(id, [&](Slot& slot) { slot.limit = limit; });
}

void SettingsStore::setPlace(const QUuid& id, const SlotPlace& place) {
    edit(id, [&](Slot& slot) { slot.place = place; });
}

void SettingsStore::move(const QUuid& draggedId, const QUuid& target) {
    assertMainThread();
    if (draggedId == target) return;
    const std::size_t from = indexOf(draggedId);
    if (from == list.size()) return;
    const std::size_t to = indexOf(target);
    if (to == list.size()) return;
    // The moved slot ends where the target was.
    if (from < to)
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
    else
        std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
    save();
    Q_EMIT changed();
}

void SettingsStore::setAsksOrder(bool value) {
    assertMainThread();
    asks = value;
    UserSettings::mergeAsksOrder.set(value);
    Q_EMIT changed();
}

void SettingsStore::setSaveFolder(const std::optional<QString>& path) {
    assertMainThread();
    SaveLocation::set(path);
    // Read back, so what shows is always what is stored.
    folder = SaveLocation::bookmark();
    Q_EMIT changed();
}

void SettingsStore::askLimit(const QUuid& id) {
    const Slot* found = slot(id);
    if (!found) return;
    QPointer<SettingsStore> self(this);
    SizeLimit::ask(found->format, found->limit, SettingsWindow::current(),
                   [self, id](std::optional<qint64> limit) {
                       if (!self) return;
                       // The size pop-up shows the stored limit again, also after Cancel.
                       Q_EMIT self->changed();
                       if (limit) self->setLimit(id, *limit);
                   });
}

void SettingsStore::chooseFolder(std::function<void(std::optional<QString>)> done) {
    QWidget* window = SettingsWindow::current();
    auto* panel = new QFileDialog(window);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, L("선택"));
    // The title of the item that opens it, not Qt's "Find Directory".
    panel->setWindowTitle(L("폴더 고르기…"));
    const auto chosen = [panel](int result) -> std::optional<QString> {
        if (result != QDialog::Accepted || panel->selectedFiles().isEmpty()) return std::nullopt;
        return panel->selectedFiles().front();
    };
    if (window) {
        QPointer<SettingsStore> self(this);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setWindowModality(Qt::WindowModal);
        connect(panel, &QDialog::finished, panel, [self, chosen, done = std::move(done)](int result) {
            if (self) Q_EMIT self->changed();
            done(chosen(result));
        });
        panel->open();
        return;
    }
    panel->setWindowModality(Qt::ApplicationModal);
    const int result = panel->exec();
    const std::optional<QString> folderPath = chosen(result);
    delete panel;
    done(folderPath);
}

std::optional<qint64> SettingsStore::bytes(const QString& text) {
    return SizeLimit::parse(text);
}
