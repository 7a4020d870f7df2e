#pragma once
// The preview window of the app: one shared floating window that shows a large picture of one
// file of a list (an image upright, or a PDF's first page), with the arrow keys stepping through
// the list. The list is the rows of an order model, opened for the widget that asked, until the
// panel closes.

#include <QAbstractItemModel>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QKeyEvent;

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    // The one panel, made at first use.
    static PreviewPanel& shared();
    // The panel when it has been made, else none.
    static PreviewPanel* existing();

    ~PreviewPanel() override;

    // Shows the files of model's rows from row on, for owner; a hidden panel comes to the front
    // with the keyboard, centred over owner's window. Closing the panel forgets both.
    void open(QWidget* owner, const QAbstractItemModel* model, int row);
    bool isShown() const { return isVisible(); }

    QWidget* owner() const { return opener; }
    const QAbstractItemModel* model() const { return files; }
    int currentIndex() const { return current; }
    void setCurrentIndex(int index);

    // The file shown, and its picture once loaded (none until then or when it cannot be read).
    const std::optional<QString>& currentPath() const { return path; }
    const std::optional<QImage>& picture() const { return loaded; }
    bool isLoading() const { return loading; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PreviewPanel();
    // Centres the panel over owner's window, within the screen's free area.
    void placeOver(const QWidget* owner);
    void forget();
    void showItem();

    QPointer<QWidget> opener;
    QPointer<const QAbstractItemModel> files;
    int count = 0;
    int current = 0;
    std::optional<QString> path;
    std::optional<QImage> loaded;
    QImage fileIcon;
    bool loading = false;
    // Tells a finished load whether its file is still the one shown.
    quint64 generation = 0;
};
