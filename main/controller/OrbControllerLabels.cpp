// The orb's one short label when it is not part of a drag: refusals (why files cannot be used,
// with an action that opens a fix-request mail where one can be made) and timed notices.

#include "OrbController.h"

#include "Characters.h"
#include "OrbPanel.h"
#include "ScreenSpace.h"
#include "engine/LS.h"
#include "orb/OrbMetrics.h"
#include "platform/TestRun.h"
#include "platform/desktop/Workspace.h"
#include "platform/window/WindowSystem.h"

using namespace std::chrono_literals;

namespace {

// Whether an offset falls on a label's frame grown by 4 points; a label not shown has no frame
// and takes no click.
bool onLabel(const QRectF& label, QSizeF offset) {
    if (label.isEmpty()) return false;
    const QRectF grown = label.adjusted(-4, -4, 4, 4);
    return offset.width() >= grown.left() && offset.width() < grown.right() &&
           offset.height() >= grown.top() && offset.height() < grown.bottom();
}

} // namespace

void OrbController::placeLabel(double margin, double side) {
    if (!panel) return;
    const QPointF middle = QRectF(panel->geometry()).center();
    const QRectF visible = ScreenSpace::visibleAround(middle);
    orbModel.setLabelArea(ScreenSpace::areaAround(middle, visible));
    // 58 from the centre: half the disc, 6, and half the label's height.
    orbModel.setHintOffset(ScreenSpace::labelOffset(middle, visible, 58, margin));
    resize(squareFrame(middle, side));
}

void OrbController::refuse(const QString& message, const std::optional<ImprovementRequest>& request) {
    clearNotice();
    orbModel.setRequest(request);
    orbModel.setRequestShown(false);
    orbModel.setRequestHover(false);
    // The refused files have no common format to tell of.
    orbModel.setSourceFormat(std::nullopt);
    removeMonitors();
    clearCropHover();
    orbModel.setExpanded(false);
    orbModel.setHoveredSlot(std::nullopt);
    placeLabel(80, OrbMetrics::refusedSide);
    {
        AnimScope scope(Anim::easeInOut(0.35));
        orbModel.setPhase(OrbPhase::refused(message));
    }
    updateToolTip();
}

void OrbController::showRequest() {
    if (!orbModel.phase().isRefused() || !orbModel.request() || orbModel.requestShown()) return;
    {
        AnimScope scope(Anim::easeInOut(0.25));
        orbModel.setRequestShown(true);
    }
    pendingTask.cancel();
    // Up 8 s, and longer while the pointer rests on the panel.
    pendingTask = MainTask::start(this, [this]() -> MainTask::Body {
        bool waited = co_await MainTask::sleep(8000ms);
        if (!waited) co_return;
        while (pointerOverPanel()) {
            bool again = co_await MainTask::sleep(500ms);
            if (!again) co_return;
        }
        collapseToIdle();
    });
}

void OrbController::refusalClicked(QSizeF offset) {
    if (!orbModel.phase().isRefused()) return;
    if (orbModel.requestShown() && orbModel.request() && onLabel(orbModel.requestRect(), offset))
        if (const std::optional<QUrl> mail = requestMail(*orbModel.request()))
            Workspace::current().open(*mail);
    // Any click dismisses a refusal.
    pendingTask.cancel();
    collapseToIdle();
}

void OrbController::refusalHover(QSizeF offset) {
    if (!orbModel.phase().isRefused() || !orbModel.requestShown()) return;
    const bool over = onLabel(orbModel.requestRect(), offset);
    if (over != orbModel.requestHover()) orbModel.setRequestHover(over);
}

void OrbController::noticeSavedBesideOriginals() {
    if (!TestRun::requested(arguments)) showNotice(L("저장 위치를 찾을 수 없어 원본 옆에 저장했습니다."));
}

void OrbController::showNotice(const QString& text, const std::optional<QString>& detail,
                               const std::optional<QString>& action) {
    // Never over a gesture, a refusal or a job.
    if (orbModel.phase().kind() != OrbPhase::Kind::idle || orbModel.expanded()) return;
    const bool wide = Characters::count(text) >= 19;
    placeLabel(wide ? 170 : 80, wide ? OrbMetrics::noticeSide : OrbMetrics::refusedSide);
    {
        AnimScope scope(Anim::easeInOut(0.35));
        orbModel.setNotice(text);
        orbModel.setNoticeDetail(detail);
        orbModel.setNoticeAction(action);
    }
    noticeTask.cancel();
    noticeTask = MainTask::start(this, [this, wide]() -> MainTask::Body {
        bool shown = co_await MainTask::sleep(wide ? 4200ms : 2600ms);
        if (!shown) co_return;
        {
            AnimScope scope(Anim::easeInOut(0.35));
            orbModel.setNotice(std::nullopt);
            orbModel.setNoticeDetail(std::nullopt);
            orbModel.setNoticeAction(std::nullopt);
        }
        bool hidden = co_await MainTask::sleep(400ms);
        if (!hidden) co_return;
        if (panel && orbModel.phase().kind() == OrbPhase::Kind::idle && !orbModel.expanded())
            resize(collapsedFrame(QRectF(panel->geometry()).center()));
    });
}

void OrbController::clearNotice() {
    noticeTask.cancel();
    if (!orbModel.notice() && !orbModel.noticeDetail() && !orbModel.noticeAction()) return;
    orbModel.setNotice(std::nullopt);
    orbModel.setNoticeDetail(std::nullopt);
    orbModel.setNoticeAction(std::nullopt);
}

bool OrbController::pointerOverPanel() const {
    if (!panel) return false;
    // Unknown counts as outside, or waits for the pointer to leave would never end.
    const std::optional<PointerState> pointer = WindowSystem::current().pointer();
    if (!pointer) return false;
    const ScreenSpace::YUp up = ScreenSpace::yUp();
    return ScreenSpace::holds(up.rect(QRectF(panel->geometry())), up.point(pointer->position));
}
