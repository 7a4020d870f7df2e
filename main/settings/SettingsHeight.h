#pragma once
// The height a content widget needs at a given width, reported whenever its layout changes:
// wrapped text counts at that width.

#include <QObject>

class QWidget;

class SettingsHeight : public QObject {
    Q_OBJECT
public:
    SettingsHeight(QWidget* content, int width);

    // The content's height at the width now.
    qreal measure() const;
    // The last height reported; 0 before the first.
    qreal last() const { return reported; }

Q_SIGNALS:
    void changed(qreal height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    QWidget* content;
    int width;
    qreal reported = 0;
};
