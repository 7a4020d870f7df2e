/*
 * Turns the store's two requests into dialogs and carries each result back with the slot id it was
 * asked for. With the window visible the folder chooser opens as a sheet and answers later from a
 * signal; otherwise it blocks until closed. Both paths reduce the result in the same way and
 * answer through a guarded pointer to the store.
 */
#include "SettingsDialogs.h"

#include "SettingsStore.h"
#include "engine/LS.h"
#include "engine/widgets/SizeLimitDialog.h"

#include <QFileDialog>
#include <QPointer>

SettingsDialogs::SettingsDialogs(SettingsStore& store, QWidget& window)
    : QObject(&window)
    , store(store)
    , window(window) {
    connect(&store, &SettingsStore::limitRequested, this,
            [this](const QUuid& slot, ImageFormat format, std::optional<qint64> limit) {
                // The answer may come after the store is gone; the guarded pointer is then null
                // and the answer is dropped.
                QPointer<SettingsStore> asking(&this->store);
                SizeLimit::ask(format, limit, sheetParent(), [asking, slot](std::optional<qint64> answer) {
                    if (asking) asking->answerLimit(slot, answer);
                });
            });
    connect(&store, &SettingsStore::folderRequested, this, &SettingsDialogs::chooseFolder);
}

QWidget* SettingsDialogs::sheetParent() const {
    return window.isVisible() ? &window : nullptr;
}

void SettingsDialogs::chooseFolder(const std::optional<QUuid>& slot) {
    QWidget* parent = sheetParent();
    auto* panel = new QFileDialog(parent);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, L("선택"));
    // The title of the item that opens it, not Qt's "Find Directory".
    panel->setWindowTitle(L("폴더 고르기…"));
    // Cancel and an accepted panel without a selection both become none, which the store takes as
    // no choice.
    const auto chosen = [panel](int result) -> std::optional<QString> {
        if (result != QDialog::Accepted || panel->selectedFiles().isEmpty()) return std::nullopt;
        return panel->selectedFiles().front();
    };
    QPointer<SettingsStore> asking(&store);
    if (parent) {
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setWindowModality(Qt::WindowModal);
        // With the panel as context, the connection ends when the panel does.
        connect(panel, &QDialog::finished, panel, [asking, slot, chosen](int result) {
            if (asking) asking->answerFolder(slot, chosen(result));
        });
        panel->open();
        return;
    }
    panel->setWindowModality(Qt::ApplicationModal);
    // Other events run inside exec(), so the store may be gone afterwards: from here on only
    // locals are used. The path is read before the panel, which has no parent to delete it, is
    // deleted.
    const int result = panel->exec();
    const std::optional<QString> path = chosen(result);
    delete panel;
    if (asking) asking->answerFolder(slot, path);
}
