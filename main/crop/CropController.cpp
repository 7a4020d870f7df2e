/*
 * Connects the session's signals to the dialog, the sounds, the file manager and the alert. A
 * limit request goes out to the dialog and comes back through answerLimit(), and a finished save
 * ends in finish().
 */
#include "CropController.h"

#include "CropAlert.h"
#include "CropSession.h"
#include "engine/widgets/SizeLimitDialog.h"
#include "platform/desktop/Sounds.h"
#include "platform/desktop/Workspace.h"

#include <QWidget>

CropController::CropController(CropSession& session, QWidget* window,
                               std::function<void(const QStringList&)> onSaved)
    : QObject(&session)
    , session(session)
    , window(window)
    , onSaved(std::move(onSaved)) {
    connect(&session, &CropSession::limitRequested, this, &CropController::askLimit);
    connect(&session, &CropSession::saveRefused, this, [] { Sounds::current().beep(); });
    connect(&session, &CropSession::saveFinished, this, &CropController::finish);
}

void CropController::askLimit(ImageFormat format, std::optional<qint64> limit) {
    // The answer can arrive after the session is gone, so the callback holds a guarded pointer.
    const QPointer<CropSession> asking(&session);
    SizeLimit::ask(format, limit, window.data(), [asking](std::optional<qint64> bytes) {
        if (asking) asking->answerLimit(bytes);
    });
}

void CropController::finish(const QStringList& outputs, const std::vector<JobMessage>& messages) {
    if (window) window->close();
    // With no file written, only the alert below appears; when some images failed and others were
    // written, both parts run.
    if (!outputs.isEmpty()) {
        if (onSaved) onSaved(outputs);
        Sounds::current().play(SystemSound::pop);
        Workspace::current().reveal(outputs);
    }
    if (messages.empty()) return;
    CropAlert::show(CropAlert::Style::warning, CropAlert::failureTitle(messages),
                    CropAlert::failureText(messages));
}
