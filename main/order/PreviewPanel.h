#pragma once
// The preview window of the app: one shared floating window that shows a large picture of one
// file of a list (an image upright, or a PDF's first page), with the arrow keys stepping through
// the list. The list comes from a controller, which takes the window over while it shows its
// files and gets first say over its keys.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class PreviewPanel;
class QKeyEvent;

class PreviewController {
public:
    virtual ~PreviewController() = default;
    virtual bool acceptsPreviewPanelControl(PreviewPanel& panel) = 0;
    // The controller becomes the panel's data source: it sets itself with setDataSource and
    // picks the item to show.
    virtual void beginPreviewPanelControl(PreviewPanel& panel) = 0;
    virtual void endPreviewPanelControl(PreviewPanel& panel) = 0;
    virtual int numberOfPreviewItems(PreviewPanel& panel) = 0;
    // The file at index, none outside the list.
    virtual std::optional<QString> previewItemAt(PreviewPanel& panel, int index) = 0;
    // A key pressed in the panel; true when the controller handled it.
    virtual bool handlePreviewEvent(PreviewPanel& panel, QKeyEvent& event) = 0;
};

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    // The one panel, made at first use.
    static PreviewPanel& shared();
    // The panel when it has been made, else none.
    static PreviewPanel* existing();

    ~PreviewPanel() override;

    // Hands the panel to candidate when it accepts (ending the control of the one before), then
    // shows the panel in front with the keyboard.
    void makeKeyAndOrderFront(PreviewController* candidate);
    // Hides the panel; its controller's control ends.
    void orderOut();
    bool isShown() const { return isVisible(); }

    PreviewController* controller() const { return m_controller; }
    PreviewController* dataSource() const { return m_source; }
    void setDataSource(PreviewController* source);
    // Asks the data source for the list again and shows the current item.
    void reloadData();
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    // The file shown, and its picture once loaded (none until then or when it cannot be read).
    const std::optional<QString>& currentURL() const { return m_url; }
    const std::optional<QImage>& picture() const { return m_picture; }
    bool isLoading() const { return m_loading; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PreviewPanel();
    void endControl();
    void showItem();

    PreviewController* m_controller = nullptr;
    PreviewController* m_source = nullptr;
    int m_count = 0;
    int m_current = 0;
    std::optional<QString> m_url;
    std::optional<QImage> m_picture;
    QImage m_icon;
    bool m_loading = false;
    // Tells a finished load whether its file is still the one shown.
    quint64 m_generation = 0;
};
