#pragma once
// The Settings window itself: a plain widget whose children sit at its top-left corner, as wide
// as it is and as high as they are, so the content stays anchored at the top while the window's
// height changes.

#include <QWidget>

class TopBoard : public QWidget {
    Q_OBJECT
public:
    explicit TopBoard(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void resizeEvent(QResizeEvent* event) override;
};
