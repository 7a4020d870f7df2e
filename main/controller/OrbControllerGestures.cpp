// Files dragged over the orb, leaving it, dropped on it, or arriving without a drag (chosen in the
// open panel or opened with the program) to wait for a click on a petal: checking them, refusing
// what cannot be used, and turning a drop or click into a job or the crop window.

#include "OrbController.h"

#include "FileCheck.h"
#include "FileCheckTask.h"
#include "OrbPanel.h"
#include "ScreenSpace.h"
#include "controller/services/Usage.h"
#include "crop/CropWindow.h"
#include "engine/ImageConverter.h"
#include "engine/JobPlan.h"
#include "engine/LS.h"
#include "engine/SaveLocation.h"
#include "engine/Slots.h"
#include "order/Thumbnail.h"
#include "platform/WhenFinished.h"
#include "platform/desktop/Sounds.h"
#include "platform/desktop/Workspace.h"
#include "platform/window/WindowSystem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>

using namespace std::chrono_literals;
using Kind = OrbPhase::Kind;

namespace {

// The one format of all the files; files whose format cannot be told count as alike.
std::optional<ImageFormat> sharedFormat(const std::vector<SourceImage>& files) {
    const std::optional<ImageFormat> first = ImageFormat::fromFile(files.front().path);
    const bool alike = std::all_of(files.begin() + 1, files.end(), [&](const SourceImage& file) {
        return ImageFormat::fromFile(file.path) == first;
    });
    return alike ? first : std::nullopt;
}

// The slots whose job would only copy the files: a petal of their own format without a size
// limit, unless it still merges or splits PDFs.
QSet<int> onlyCopyingSlots(std::optional<ImageFormat> shared, qint64 files, bool multiPagePdf) {
    QSet<int> copying;
    if (!shared) return copying;
    const std::vector<Slot> all = Slots::current();
    for (int index = 0; index < static_cast<int>(all.size()); ++index)
        if (ImageConverter::onlyCopies(all[index].format, all[index].limit, shared, files, multiPagePdf))
            copying.insert(index);
    return copying;
}

// Escape while files wait for a choice: an application-wide event filter, removed when its token
// is dropped (also from inside its own handler).
class EscapeWatch final : public QObject {
public:
    static std::shared_ptr<void> start(std::function<void()> onEscape) {
        auto* watch = new EscapeWatch(std::move(onEscape));
        QCoreApplication::instance()->installEventFilter(watch);
        return std::shared_ptr<EscapeWatch>(watch, [](EscapeWatch* w) {
            w->onEscape = nullptr;
            if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(w);
            w->deleteLater();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !onEscape) return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        const std::function<void()> handler = onEscape;
        handler();
        return true;
    }

private:
    explicit EscapeWatch(std::function<void()> onEscape)
        : onEscape(std::move(onEscape)) {}
    std::function<void()> onEscape;
};

} // namespace

std::optional<QString> OrbController::prepare(const FileCheck& check) {
    orbModel.setExcluded(check.excluded);
    orbModel.setExcludedPdf(check.excludedPdf);
    orbModel.setSplitPages(check.splitPages);
    if (check.accepted.empty()) {
        forgetFiles();
        return check.refusal();
    }
    files = check.accepted;
    showFiles(check);
    return std::nullopt;
}

void OrbController::showFiles(const FileCheck& check) {
    orbModel.setFileCount(static_cast<qint64>(files.size()));
    orbModel.setImageCount(check.images);
    orbModel.setPdfPages(check.pdfPages);
    orbModel.setHasMultiPagePdf(check.multiPagePdf);
    const std::optional<ImageFormat> shared = sharedFormat(files);
    orbModel.setSourceFormat(shared);
    orbModel.setDisabled(onlyCopyingSlots(shared, static_cast<qint64>(files.size()), check.multiPagePdf));
    loadThumbnail(files.front().path);
}

void OrbController::forgetFiles() {
    files.clear();
    orbModel.setFileCount(0);
    orbModel.setThumbnail(std::nullopt);
    orbModel.setDisabled({});
}

std::optional<QImage> OrbController::makeThumbnail(const QString& path) {
    return Thumbnail::make(path, 240);
}

void OrbController::loadThumbnail(const QString& path) {
    orbModel.setThumbnail(std::nullopt);
    whenFinished(QtConcurrent::run(QThreadPool::globalInstance(), [path] { return makeThumbnail(path); }),
                 this, [this, path](const QFuture<std::optional<QImage>>& made) {
                     // Only for the gesture it was made for.
                     if (files.empty() || files.front().path != path) return;
                     AnimScope scope(Anim::easeOut(0.2));
                     orbModel.setThumbnail(made.result());
                 });
}

bool OrbController::dragEntered(const QStringList& raw) {
    dismissOnboarding();
    const Kind phase = orbModel.phase().kind();
    // No drop target while a job runs.
    if (phase == Kind::working) return false;

    // The same drag reported again stays as it is, without looking at its files again on every
    // move.
    if (raw == draggedRaw && (phase == Kind::dragging || phase == Kind::refused)) {
        if (phase == Kind::refused) return false;
        pendingTask.cancel();
        takeDrag();
        return true;
    }

    pendingTask.cancel();
    clearNotice();
    draggedRaw = raw;
    dragged.clear();
    afterCheck = nullptr;
    const quint64 mine = ++gesture;
    const FileCheckTask task = FileCheckTask::start(raw);
    if (const std::optional<FileCheckTask::Result> found = task.result(checkWait())) {
        checking = false;
        return enterChecked(*found);
    }

    // Files that take long to read: the ring opens at once, and the answer follows when known.
    checking = true;
    forgetFiles();
    task.whenDone(this, [this, mine](const FileCheckTask::Result& found) {
        if (mine != gesture) return;
        checking = false;
        const std::function<void()> drop = std::exchange(afterCheck, nullptr);
        if (orbModel.phase().kind() != Kind::dragging) return;
        const bool taken = enterChecked(found);
        if (!drop) {
            if (taken) pointerMoved(lastPointer);
            return;
        }
        if (taken) return drop();
        // Refused after the drop: nothing over the orb will end the refusal now.
        if (orbModel.phase().kind() != Kind::refused) return;
        if (orbModel.request())
            showRequest();
        else
            collapseSoon();
    });
    takeDrag();
    return true;
}

bool OrbController::enterChecked(const FileCheckTask::Result& found) {
    if (!found.given.empty()) {
        dragged = found.given;
        if (const std::optional<QString> message = prepare(found.check)) {
            refuse(*message, std::nullopt);
            return false;
        }
        takeDrag();
        return true;
    }
    if (!found.refusal) {
        // Nothing the orb has a word for: a ring opened while the check ran closes again.
        if (orbModel.phase().kind() == Kind::dragging) collapseToIdle();
        return false;
    }
    refuse(found.refusal->reason, found.refusal->request);
    return false;
}

void OrbController::takeDrag() {
    orbModel.setPhase(OrbPhase::dragging());
    if (orbModel.orbHover()) orbModel.setOrbHover(false);
    applyLevel(true);
    expand(panel ? QRectF(panel->geometry()).center() : homeCenter());
}

void OrbController::collapseSoon() {
    pendingTask = MainTask::start(this, [this]() -> MainTask::Body {
        bool waited = co_await MainTask::sleep(2200ms);
        if (!waited) co_return;
        collapseToIdle();
    });
}

void OrbController::dragExited() {
    const Kind phase = orbModel.phase().kind();
    if (phase != Kind::dragging && phase != Kind::refused) return;
    if (pointerOverPanel()) {
        // Released over the refusal: its fix-request action shows.
        const std::optional<PointerState> pointer = WindowSystem::current().pointer();
        if (phase == Kind::refused && pointer && !pointer->anyButtonDown) showRequest();
        return;
    }
    pendingTask.cancel();
    // Coming back within the grace keeps the ring open: the new entry cancels this.
    pendingTask = MainTask::start(this, [this]() -> MainTask::Body {
        bool waited = co_await MainTask::sleep(150ms);
        if (!waited) co_return;
        const Kind now = orbModel.phase().kind();
        if ((now == Kind::dragging || now == Kind::refused) && !pointerOverPanel()) collapseToIdle();
    });
}

void OrbController::dragEnded() {
    const Kind phase = orbModel.phase().kind();
    if (phase != Kind::dragging && phase != Kind::refused) return;
    // Dropped while its files were checked: the check's result carries the drop out.
    if (checking && afterCheck) return;
    if (phase == Kind::refused && orbModel.request() && pointerOverPanel()) return showRequest();
    if (!orbModel.requestShown()) collapseToIdle();
}

bool OrbController::dragDropped() {
    if (orbModel.phase().kind() != Kind::dragging) return false;
    const bool crop = orbModel.cropHover();
    const std::optional<Petal> petal = orbModel.hoveredPetal();
    const std::optional<PageMode> mode = orbModel.hoveredMode();
    if (checking && (crop || petal)) {
        afterCheck = [this, crop, petal, mode] { dropOn(crop, petal, mode); };
        return true;
    }
    return dropOn(crop, petal, mode);
}

bool OrbController::dropOn(bool crop, std::optional<Petal> petal, std::optional<PageMode> mode) {
    if (crop) {
        cropFiles();
        return true;
    }
    if (petal && !orbModel.disabled().contains(petal->slot)) {
        if (mode == PageMode::separate && !orbModel.canSplit()) {
            collapseToIdle();
            return false;
        }
        run(*petal, mode.value_or(orbModel.defaultMode(petal->format())));
        return true;
    }
    collapseToIdle();
    return false;
}

void OrbController::present(const QStringList& paths, std::optional<QPointF> near) {
    if (orbModel.phase().kind() == Kind::working) return Sounds::current().beep();
    const quint64 mine = ++gesture;
    checking = false;
    afterCheck = nullptr;
    const FileCheckTask task = FileCheckTask::start(paths);
    if (const std::optional<FileCheckTask::Result> found = task.result(checkWait()))
        return presentChecked(*found, near);
    // Shown when known; the orb goes on answering meanwhile.
    task.whenDone(this, [this, mine, near](const FileCheckTask::Result& found) {
        if (mine == gesture) presentChecked(found, near);
    });
}

void OrbController::presentChecked(const FileCheckTask::Result& found, std::optional<QPointF> near) {
    // A job may have started while the files were checked.
    if (orbModel.phase().kind() == Kind::working) return Sounds::current().beep();
    if (!found.given.empty()) {
        pendingTask.cancel();
        removeMonitors();
        clearNotice();
        if (const std::optional<QString> message = prepare(found.check)) {
            refuse(*message, std::nullopt);
            collapseSoon();
            return;
        }
        QPointF centre = homeCenter();
        if (near)
            if (const std::optional<ScreenArea> screen = ScreenSpace::screenHolding(*near)) {
                // Held 60 points inside the screen's visible area (60 from its left and top when it is
                // smaller).
                const QRectF inner = screen->visible.adjusted(60, 60, -60, -60);
                centre = QPointF(
                    std::min(std::max(near->x(), inner.left()), std::max(inner.left(), inner.right())),
                    std::min(std::max(near->y(), inner.top()), std::max(inner.top(), inner.bottom())));
            }
        orbModel.setPhase(OrbPhase::picking());
        applyLevel(true);
        expand(centre);
        if (panel) panel->makeKey();
        installMonitors();
        return;
    }

    if (!found.refusal) return Sounds::current().beep();
    pendingTask.cancel();
    removeMonitors();
    refuse(found.refusal->reason, found.refusal->request);
    // A request's own time-out closes the refusal.
    if (found.refusal->request)
        showRequest();
    else
        collapseSoon();
}

void OrbController::installMonitors() {
    const QPointer<OrbController> self(this);
    const auto collapseIfPicking = [self] {
        if (self && self->orbModel.phase().kind() == Kind::picking) self->collapseToIdle();
    };
    outsideClickMonitor = WindowSystem::current().watchOutsideClicks(collapseIfPicking);
    keyMonitor = EscapeWatch::start(collapseIfPicking);
}

void OrbController::removeMonitors() {
    outsideClickMonitor.reset();
    keyMonitor.reset();
}

void OrbController::click(QSizeF offset) {
    if (orbModel.phase().kind() != Kind::picking) return;
    // No dwell while picking: a click on the disc crops at once.
    if (isInsideOrb(offset) && orbModel.canCrop()) return cropFiles();
    const std::optional<Hit> hit = hitTest(offset);
    if (!hit) return collapseToIdle();
    const std::vector<Petal>& petals = orbModel.petals();
    const auto petal =
        std::find_if(petals.begin(), petals.end(), [&](const Petal& p) { return p.slot == hit->slot; });
    if (petal == petals.end()) return collapseToIdle();
    if (!hit->mode) return run(*petal, orbModel.defaultMode(petal->format()));
    if (*hit->mode == PageMode::separate && !orbModel.canSplit()) return collapseToIdle();
    run(*petal, *hit->mode);
}

void OrbController::orbClicked() {
    const Kind phase = orbModel.phase().kind();
    if (phase == Kind::idle) return chooseFiles();
    if (phase == Kind::done) revealLastOutputs();
}

void OrbController::chooseFiles() {
    const std::optional<QStringList> chosen = runOpenPanel(OpenPanel::Kind::filesAndFolders);
    if (!chosen || chosen->isEmpty()) return;
    present(*chosen, panel ? std::optional<QPointF>(QRectF(panel->geometry()).center()) : std::nullopt);
}

std::optional<QStringList> OrbController::runOpenPanel(OpenPanel::Kind kind) {
    if (kind == OpenPanel::Kind::images) return OpenPanel::run(kind, L("자르기"), QString());
    return OpenPanel::run(kind, L("선택"), L("이미지·PDF·폴더 선택"));
}

void OrbController::revealLastOutputs() {
    // Outputs deleted since are left out: the file manager would only report them missing.
    QStringList existing;
    for (const QString& path : lastOutputs)
        if (QFileInfo::exists(path)) existing.append(path);
    if (existing.isEmpty()) return Sounds::current().beep();
    Workspace::current().reveal(existing);
}

void OrbController::cropFiles() {
    QStringList images;
    for (const SourceImage& file : files)
        if (!ImageConverter::isPdf(file.path)) images.append(file.path);
    collapseToIdle();
    openCrop(images);
}

void OrbController::openCrop(const QStringList& paths) {
    const QPointer<OrbController> self(this);
    showCropWindow(paths, [self](const QStringList& written) {
        if (!self) return;
        self->lastOutputs = written;
        self->lastImages = written;
        if (written.isEmpty()) return;
        Usage::add(QStringLiteral("crop"));
        // Crops go beside their originals when the default save folder is gone.
        if (SaveLocation::resolved().missing) self->noticeSavedBesideOriginals();
    });
}

void OrbController::showCropWindow(const QStringList& paths,
                                   std::function<void(const QStringList&)> onSaved) {
    CropWindow::show(paths, std::move(onSaved));
}
