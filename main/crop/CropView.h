#pragma once
// The content of the crop window: the canvas with the step row under it on the left, and on the
// right the side panel with every choice of the crop (ratio, exact size, format, size limit), the
// resulting size, Save and Cancel. It shows the session and calls its operations; its only state
// of its own is where the keyboard is. Return saves, Escape cancels, the arrow keys step through
// the images unless a text field has the keyboard.

#include "engine/ImageFormat.h"

#include <QSize>
#include <QWidget>

#include <vector>

class CropCanvas;
class CropSession;
class FixedMenu;
class PanelButton;
class QLabel;
class QLayout;
class QLineEdit;
class QVBoxLayout;
class RatioButton;
class StepButton;

class CropView : public QWidget {
    Q_OBJECT
public:
    explicit CropView(CropSession* session, QWidget* parent = nullptr);

    CropSession& session() const { return *model; }
    CropCanvas* canvas() const { return picture; }
    const std::vector<RatioButton*>& ratioButtons() const { return ratios; }
    QLineEdit* widthField() const { return width; }
    QLineEdit* heightField() const { return height; }
    FixedMenu* formatMenu() const { return formatPicker; }
    FixedMenu* limitMenu() const { return limitPicker; }
    QLabel* resultLabel() const { return result; }
    QLabel* counterLabel() const { return counter; }
    QLabel* saveAsLabel() const { return saveAs; }
    PanelButton* saveButton() const { return saveAction; }
    PanelButton* cancelButton() const { return cancelAction; }
    StepButton* backButton() const { return back; }
    StepButton* forwardButton() const { return forward; }

    // The plain save-as title of a language: "Save as", "保存形式", else "저장".
    static QString saveAsTitle();
    // The right side of the result line, e.g. "1200 × 800 px · JPG".
    static QString resultText(QSize size, ImageFormat format);
    // The side panel's width in the interface language: 200, or what its longest row needs.
    static int panelWidth();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The parts of the window, each made once by the constructor, in this order.
    QWidget* canvasColumn();
    QLayout* stepRow(QWidget* left);
    QWidget* sidePanel();
    QWidget* ratioCard(QWidget* panel);
    QWidget* sizeCard(QWidget* panel);
    QWidget* saveCard(QWidget* panel);
    // The result line, Save and Cancel at the panel's foot.
    void addActions(QWidget* panel, QVBoxLayout* stack);

    void refresh();
    void refreshMenus();
    void applyColors();
    void writeSize(bool widthSide, const QString& text);
    void chooseRatio(int index);

    CropSession* model;
    CropCanvas* picture = nullptr;
    std::vector<RatioButton*> ratios;
    QLineEdit* width = nullptr;
    QLineEdit* height = nullptr;
    std::vector<QLabel*> sectionLabels;
    QLabel* times = nullptr;
    QLabel* pixels = nullptr;
    QLabel* saveAs = nullptr;
    std::vector<QLabel*> rowTitles;
    FixedMenu* formatPicker = nullptr;
    FixedMenu* limitPicker = nullptr;
    QLabel* resultTitle = nullptr;
    QLabel* result = nullptr;
    QLabel* counter = nullptr;
    PanelButton* saveAction = nullptr;
    PanelButton* cancelAction = nullptr;
    StepButton* back = nullptr;
    StepButton* forward = nullptr;
    bool writing = false;
};
