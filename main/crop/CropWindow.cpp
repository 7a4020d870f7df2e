#include "CropWindow.h"

#include "CropAlert.h"
#include "CropController.h"
#include "CropSession.h"
#include "CropView.h"
#include "engine/ConversionError.h"
#include "engine/LS.h"
#include "orb/ScreenCentring.h"
#include "orb/Theme.h"
#include "orb/WindowBackground.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QTimer>

#include <memory>

QPointer<QWidget> CropWindow::window;

namespace {

QString titleOf(const QString& name) {
    return L(LS::format("자르기 · %@", name));
}

// The window of one session: it keeps the session, and keeps itself open while a save runs, so
// a save is never cut short half-way.
class CropFrame : public QWidget {
public:
    explicit CropFrame(std::shared_ptr<CropSession> session)
        : QWidget(nullptr,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
        , model(std::move(session)) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        if (model->saving()) return event->ignore();
        QWidget::closeEvent(event);
    }

private:
    std::shared_ptr<CropSession> model;
};

} // namespace

void CropWindow::show(const QStringList& paths, std::function<void(const QStringList&)> onSaved) {
    std::vector<CropSession::Item> items;
    for (const QString& path : paths)
        if (const auto size = CropSession::orientedSize(path)) items.push_back({path, *size});
    if (items.empty()) {
        CropAlert::show(CropAlert::Style::plain, L("자를 수 있는 이미지가 없습니다"),
                        L("PDF와 열 수 없는 파일은 자를 수 없습니다."));
        return;
    }

    if (window) {
        // Until it is deleted, the replaced window takes no more clicks or keys. A save it runs
        // goes on without it and still reports.
        window->setEnabled(false);
        window->hide();
        window->deleteLater();
    }

    const std::shared_ptr<CropSession> session = CropSession::create(std::move(items));
    auto* shown = new CropFrame(session);
    shown->setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* view = new CropView(session.get(), shown);
    layout->addWidget(view);
    shown->setWindowTitle(titleOf(ConversionError::fileName(session->current().path)));
    useKelvaraBackground(shown, Win::base);
    shown->adjustSize();
    centreOnScreen(shown);

    new CropController(*session, shown, std::move(onSaved));
    QObject::connect(session.get(), &CropSession::currentChanged, shown,
                     [shown](const QString& name) { shown->setWindowTitle(titleOf(name)); });

    window = shown;
    shown->show();
    shown->raise();
    shown->activateWindow();
    // The keyboard starts with the window itself, not in a size field: Return saves, the arrow
    // keys step.
    const QPointer<CropView> content(view);
    QTimer::singleShot(0, shown, [content] {
        if (content) content->setFocus(Qt::ActiveWindowFocusReason);
    });
}
