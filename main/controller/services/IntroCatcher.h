#pragma once
// Stands over an introduction whose helper has stopped answering: the helper's overlay covers the
// screen and can no longer hear Escape or a click, so this window of the program's own takes the
// keyboard and the pointer and ends the introduction on either. It shows the screen as it was when
// it came up (the frozen overlay), so nothing visibly changes until it ends.

#include <QPixmap>
#include <QWidget>

#include <functional>

class IntroCatcher : public QWidget {
    Q_OBJECT
public:
    // onEnd runs once, on the first key press of Escape or click.
    explicit IntroCatcher(std::function<void()> onEnd);
    ~IntroCatcher() override;

    // Covers the screen under the pointer and takes the keyboard and pointer.
    void cover();
    // Gives them back and goes, also from inside its own event handlers.
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void end();

    std::function<void()> onEnd;
    QPixmap screen;
};
