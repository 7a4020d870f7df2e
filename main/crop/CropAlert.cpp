#include "CropAlert.h"

#include "engine/LS.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace CropAlert {

namespace {

// At most this many lines in the failure alert, then a count of the rest.
constexpr int alertLines = 6;

// Holds the one function that replace() sets and show() tests; it starts empty, which means the
// screen.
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
    // setTextFormat() on the box covers the main text alone, so the informative label is found by
    // Qt's internal object name and set separately.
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

// A single real failure selects the stronger title. An empty list counts as warnings only.
QString failureTitle(const std::vector<JobMessage>& messages) {
    const bool warningsOnly =
        std::all_of(messages.begin(), messages.end(), [](const JobMessage& m) { return m.isWarning(); });
    return warningsOnly ? L("일부 파일이 정한 용량보다 큽니다") : L("일부 파일을 자를 수 없습니다");
}

QString failureText(const std::vector<JobMessage>& messages) {
    QStringList lines;
    for (const JobMessage& message : messages)
        lines.append(message.text);
    QString text = lines.mid(0, alertLines).join(QLatin1Char('\n'));
    // With 8 messages, 6 are listed and the last line counts the other 2.
    if (lines.size() > alertLines) text += L(LS::format("\n외 %@건", qint64(lines.size() - alertLines)));
    return text;
}

void replace(StandIn stand) {
    standIn() = std::move(stand);
}

} // namespace CropAlert
