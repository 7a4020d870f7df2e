#include "OrderWindow.h"

#include "MergeOrder.h"
#include "OrderGridView.h"
#include "OrderSession.h"
#include "OrderView.h"
#include "engine/LS.h"
#include "orb/ScreenCentring.h"
#include "orb/Theme.h"
#include "orb/WindowBackground.h"

#include <QBoxLayout>
#include <QTimer>

namespace OrderWindow {

QPointer<QWidget> window;

void show(const std::vector<SourceImage>& files, int pages, std::optional<qint64> limit, Merge merge) {
    if (window) {
        // Until it is deleted, the replaced window takes no more clicks or keys.
        window->setEnabled(false);
        window->close();
        window->deleteLater();
    }

    auto* session = new OrderSession(files, pages, limit);
    auto* shown = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowCloseButtonHint);
    // Closing only hides it; the program goes on with or without it.
    shown->setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* view = new OrderView(session, shown);
    layout->addWidget(view);
    shown->setWindowTitle(L("PDF 합치기"));
    useKelvaraBackground(shown, Win::veil);

    shown->adjustSize();
    centreOnScreen(shown);

    QPointer<QWidget> weakWindow(shown);
    QPointer<OrderSession> weakSession(session);
    session->cancel = [weakWindow] {
        if (weakWindow) weakWindow->close();
    };
    session->merge = [weakWindow, weakSession, merge] {
        // Only the window shown last merges; a replaced one is disarmed.
        if (!weakSession || !weakWindow || window != weakWindow) return;
        // Copies first: closing the window or the caller's reply may replace everything here.
        const Merge reply = merge;
        std::vector<SourceImage> ordered = weakSession->sources();
        std::optional<QString> name = MergeOrder::cleanName(weakSession->nameText());
        if (weakWindow) weakWindow->close();
        if (reply) reply(std::move(ordered), std::move(name));
    };

    window = shown;
    shown->show();
    shown->raise();
    shown->activateWindow();

    // Once shown, the grid takes the keyboard, so Space previews at once; the name field gets it
    // only when clicked.
    QPointer<OrderGridView> grid(view->grid());
    QTimer::singleShot(0, shown, [grid] {
        if (grid) grid->setFocus(Qt::ActiveWindowFocusReason);
    });
}

} // namespace OrderWindow
