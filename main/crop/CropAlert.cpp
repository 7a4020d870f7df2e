#include "CropAlert.h"

#include "engine/LS.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace CropAlert {

namespace {
StandIn& standIn() {
    static StandIn stand;
    return stand;
}
} // namespace

void show(Style style, const QString& title, const QString& text) {
    if (standIn()) return standIn()(style, title, text);
    QMessageBox alert;
    alert.setIcon(style == Style::warning ? QMessageBox::Warning : QMessageBox::Information);
    alert.setWindowTitle(QStringLiteral("Kelvara"));
    alert.setTextFormat(Qt::PlainText);
    alert.setText(title);
    alert.setInformativeText(text);
    if (auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
    alert.setDefaultButton(alert.addButton(L("확인"), QMessageBox::AcceptRole));
    alert.show();
    alert.raise();
    alert.activateWindow();
    alert.exec();
}

void replace(StandIn stand) {
    standIn() = std::move(stand);
}

} // namespace CropAlert
