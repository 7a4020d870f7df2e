#pragma once
// Runs the dialogs the Settings store asks for, the size-limit dialog and the folder chooser, and
// hands their answers back to the store: each a sheet on the Settings window while it shows, else
// application-modal.

#include <QObject>
#include <QUuid>

#include <optional>

class QWidget;
class SettingsStore;

class SettingsDialogs : public QObject {
    Q_OBJECT
public:
    // Serves store's requests over window, and lives as long as the window.
    SettingsDialogs(SettingsStore& store, QWidget& window);

private:
    // The window while it shows; else none, and the dialogs are application-modal.
    QWidget* sheetParent() const;
    void chooseFolder(const std::optional<QUuid>& slot);

    SettingsStore& store;
    QWidget& window;
};
