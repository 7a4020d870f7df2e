// What follows the choice of a petal: the drop target of its slot, the merge-order window when
// several files become one PDF, the job with its progress on the disc, the done or failed result
// with its sound, the failure alert and its fix request, the return to idle, the merges that
// waited meanwhile, and the after-conversion notice. Also the crop entry points of the menu.

#include "OrbController.h"

#include "Characters.h"
#include "OrbPanel.h"
#include "controller/services/Usage.h"
#include "engine/ConversionError.h"
#include "engine/ImageConverter.h"
#include "engine/JobPlan.h"
#include "engine/LS.h"
#include "engine/Slots.h"
#include "order/MergeOrder.h"
#include "platform/WhenFinished.h"
#include "platform/desktop/Sounds.h"
#include "platform/desktop/Workspace.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

using namespace std::chrono_literals;
using Kind = OrbPhase::Kind;

namespace {

// The lines of the alert: at most six, then how many more.
constexpr qsizetype alertLines = 6;

} // namespace

void OrbController::run(const Petal& petal, PageMode mode) {
    const DropTarget target = Slots::target(petal.item);
    if (target.format == ImageFormat::pdf && mode == PageMode::combined && files.size() >= 2 &&
        MergeOrder::asksFirst()) {
        // The target is fixed now: a slot edited while the window is open changes nothing.
        const std::vector<SourceImage> gesture = files;
        const int pages = static_cast<int>(orbModel.imageCount() + orbModel.pdfPages());
        collapseToIdle();
        const QPointer<OrbController> self(this);
        showOrderWindow(gesture, pages, target.limit,
                        [self, target](std::vector<SourceImage> ordered, std::optional<QString> name) {
                            if (!self) return;
                            const Kind phase = self->orbModel.phase().kind();
                            if (phase != Kind::working && phase != Kind::done && phase != Kind::failed)
                                return self->convert(ordered, target, PageMode::combined, name);
                            // After the running job and its result.
                            self->queuedJobs.push_back([self, ordered, target, name] {
                                if (self) self->convert(ordered, target, PageMode::combined, name);
                            });
                        });
        return;
    }
    convert(files, target, mode, std::nullopt);
}

void OrbController::convert(const std::vector<SourceImage>& sources, const DropTarget& target, PageMode mode,
                            const std::optional<QString>& name) {
    const ImageConverter::JobRequest request = jobFor(sources, target, mode, name);
    showWorking(request);
    const QStringList keys = usageKeys(request);
    pendingTask.cancel();
    const QFuture<JobOutcome> outcome = startJob(request);
    orbModel.setSettling(true);

    pendingTask = MainTask::start(this, [=, this]() -> MainTask::Body {
        // Cut short or not, the panel shrinks back to the disc.
        bool waited = co_await MainTask::sleep(300ms);
        Q_UNUSED(waited);
        shrinkWhileWorking();

        // Not cut short by a cancel: the result is applied in any case.
        const std::function<void(MainTask::Wake)> returned = [this, outcome](MainTask::Wake wake) {
            whenFinished(outcome, this, [wake](const QFuture<JobOutcome>&) { wake(); });
        };
        co_await MainTask::until(returned);
        const JobOutcome result = outcome.result();
        showResult(request, keys, result);

        // After the alert, if any, was answered.
        bool shown = co_await MainTask::sleep(1800ms);
        if (!shown) co_return;
        {
            AnimScope scope(Anim::easeInOut(0.4));
            resetToIdle();
        }
        if (runQueuedJob() || result.outputs.empty()) co_return;
        bool settled = co_await MainTask::sleep(450ms);
        Q_UNUSED(settled);
        afterConversion(target);
    });
}

ImageConverter::JobRequest OrbController::jobFor(const std::vector<SourceImage>& sources,
                                                 const DropTarget& target, PageMode mode,
                                                 const std::optional<QString>& name) {
    ImageConverter::JobRequest request{.to = target.format,
                                       .mode = mode,
                                       .limit = target.limit,
                                       .name = name,
                                       .destination = target.destination};
    // Files the job would leave where they are have nothing to convert or shrink.
    for (const SourceImage& source : sources)
        if (!ImageConverter::leavesAsItIs(source, request)) request.files.push_back(source);
    return request;
}

void OrbController::showWorking(const ImageConverter::JobRequest& request) {
    clearNotice();
    foldPetals();
    orbModel.setPhase(OrbPhase::working(request.to));
    orbModel.setProgress(0);
    orbModel.setTotal(ImageConverter::stepCount(request, orbModel.pdfPages()));
}

QStringList OrbController::usageKeys(const ImageConverter::JobRequest& request) const {
    const std::vector<SourceImage>& inputs = request.files;
    const bool toPdf = request.to == ImageFormat::pdf;
    const bool anyPdf = std::any_of(inputs.begin(), inputs.end(),
                                    [](const SourceImage& s) { return ImageConverter::isPdf(s.path); });
    QStringList keys;
    if (toPdf && request.mode == PageMode::combined) keys.append(QStringLiteral("merge"));
    if ((!toPdf && anyPdf) || (ImageConverter::splitsPdfs(request) && orbModel.hasMultiPagePdf()))
        keys.append(QStringLiteral("split"));
    if (request.limit) keys.append(QStringLiteral("fit"));
    if (std::any_of(inputs.begin(), inputs.end(), [](const SourceImage& s) { return s.folder.has_value(); }))
        keys.append(QStringLiteral("folder"));
    return keys;
}

QFuture<JobOutcome> OrbController::startJob(const ImageConverter::JobRequest& request) {
    conversionFinished = false;
    const quint64 job = ++jobNumber;
    // Reports come from the engine's thread; each becomes a step on the main thread.
    const QPointer<OrbController> self(this);
    const ImageConverter::JobProgress progress = [self, job](int count) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, job, count] {
                if (self) self->jobProgressed(job, count);
            },
            Qt::QueuedConnection);
    };
    const QFuture<JobOutcome> outcome = startConversion(request, progress);
    whenFinished(outcome, this, [this, job](const QFuture<JobOutcome>&) {
        if (job == jobNumber) conversionFinished = true;
    });
    return outcome;
}

void OrbController::shrinkWhileWorking() {
    if (panel) resize(collapsedFrame(QRectF(panel->geometry()).center()));
    if (conversionFinished) return;
    AnimScope scope(Anim::easeOut(0.25));
    orbModel.setSettling(false);
}

void OrbController::showResult(const ImageConverter::JobRequest& request, const QStringList& keys,
                               const JobOutcome& result) {
    orbModel.setSettling(false);
    QStringList messages, failureKeys;
    for (const JobMessage& message : result.messages) {
        messages.append(message.text);
        failureKeys.append(message.usageKey());
    }
    if (!request.files.empty()) countJob(request.to, keys, failureKeys);

    const qint64 outputs = static_cast<qint64>(result.outputs.size());
    if (outputs == 0 && !messages.isEmpty()) {
        Sounds::current().play(SystemSound::basso);
        orbModel.setPhase(OrbPhase::failed(messages.front()));
    } else {
        // A job that wrote nothing keeps the last result to show.
        if (!result.reveal.empty()) {
            lastOutputs = QStringList(result.reveal.begin(), result.reveal.end());
            // Known now, so that a right-click reads no folders; only the files the job wrote.
            lastImages = request.to == ImageFormat::pdf
                             ? QStringList()
                             : QStringList(result.outputs.begin(), result.outputs.end());
        }
        Sounds::current().play(SystemSound::pop);
        AnimScope scope(Anim::spring(0.5, 0.85));
        orbModel.setPhase(OrbPhase::done(request.to, outputs));
    }
    updateToolTip();
    if (!messages.isEmpty())
        reportFailures(result.messages, outputs, failureRequest(request.to, request.files, messages));
}

void OrbController::jobProgressed(quint64 job, int count) {
    // Never backwards, never after the result, never from an earlier job.
    if (job != jobNumber || orbModel.phase().kind() != Kind::working || count <= orbModel.progress()) return;
    orbModel.setProgress(count);
}

bool OrbController::runQueuedJob() {
    // Whenever the orb comes back to idle: also after a gesture cut a job's result short, so a
    // merge never waits for a job that will not come.
    if (queuedJobs.empty() || orbModel.phase().kind() != Kind::idle) return false;
    const std::function<void()> next = queuedJobs.front();
    queuedJobs.erase(queuedJobs.begin());
    next();
    return true;
}

void OrbController::reportFailures(const std::vector<JobMessage>& messages, qint64 succeeded,
                                   const ImprovementRequest& request) {
    const bool warningsOnly =
        std::all_of(messages.begin(), messages.end(), [](const JobMessage& m) { return m.isWarning(); });
    // Files written above their limit are done, not failed: only real failures are counted.
    const auto failures =
        std::count_if(messages.begin(), messages.end(), [](const JobMessage& m) { return !m.isWarning(); });
    QString title;
    if (warningsOnly)
        title = L("일부 파일이 정한 용량보다 큽니다");
    else if (succeeded > 0)
        title = L(LS::format("%@개 파일을 변환할 수 없습니다. %@개는 완료되었습니다.", qint64(failures),
                             succeeded));
    else
        title = L("변환할 수 없습니다");

    // Each text once, in its first order.
    QStringList lines;
    for (const JobMessage& message : messages)
        lines.append(message.text);
    lines.removeDuplicates();
    QString detail = lines.mid(0, alertLines).join(QLatin1Char('\n'));
    if (lines.size() > alertLines) detail += L(LS::format("\n외 %@건", qint64(lines.size() - alertLines)));

    QMessageBox alert;
    alert.setIcon(QMessageBox::Warning);
    alert.setWindowTitle(QStringLiteral("Kelvara"));
    // File names are shown as they are: never read as markup or links.
    alert.setTextFormat(Qt::PlainText);
    alert.setText(title);
    alert.setInformativeText(detail);
    if (auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
    QPushButton* ok = alert.addButton(L("확인"), QMessageBox::AcceptRole);
    QPushButton* fix = warningsOnly ? nullptr : alert.addButton(L("개선 요청…"), QMessageBox::ActionRole);
    alert.setDefaultButton(ok);
    QAbstractButton* pressed = runAlert(alert);
    if (fix && pressed == fix)
        if (const std::optional<QUrl> mail = requestMail(request)) Workspace::current().open(*mail);
}

QAbstractButton* OrbController::runAlert(QMessageBox& alert) {
    alert.show();
    alert.raise();
    alert.activateWindow();
    alert.exec();
    return alert.clickedButton();
}

ImprovementRequest OrbController::failureRequest(ImageFormat format, const std::vector<SourceImage>& sources,
                                                 const QStringList& failures) {
    // The files' paths and names, and their dropped folders', longest first, so a path is never
    // left half replaced by its own file name.
    QStringList words;
    for (const SourceImage& source : sources) {
        words << source.path << ConversionError::fileName(source.path)
              << ImageConverter::baseName(source.path);
        if (source.folder) words << *source.folder << ConversionError::fileName(*source.folder);
    }
    words.removeIf([](const QString& word) { return Characters::count(word) <= 1; });
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return Characters::count(a) > Characters::count(b);
    });
    words.removeDuplicates();

    QStringList errors;
    for (QString message : failures) {
        for (const QString& word : words)
            message.replace(word, QStringLiteral("…"));
        errors.append(message);
    }

    QStringList paths;
    for (const SourceImage& source : sources)
        paths.append(source.path);

    ImprovementRequest request;
    request.subject = L(LS::format("%@로 바꿀 수 없음", format.label()));
    request.stage = L(LS::format("%@로 바꾸는 중", format.label()));
    request.formats = ImageConverter::formatDescriptions(paths);
    request.bytes = ImageConverter::reportedBytes(paths);
    request.count = static_cast<qint64>(sources.size());
    errors.removeDuplicates();
    request.errors = errors;
    return request;
}

void OrbController::afterConversion(const DropTarget& target) {
    if (target.missingFolder) noticeSavedBesideOriginals();
}

QStringList OrbController::croppableOutputs() const {
    return lastImages;
}

void OrbController::cropLastOutputs() {
    const QStringList images = croppableOutputs();
    if (images.isEmpty()) return Sounds::current().beep();
    openCrop(images);
}

void OrbController::chooseAndCrop() {
    if (const std::optional<QStringList> chosen = runOpenPanel(OpenPanel::Kind::images)) openCrop(*chosen);
}

QFuture<JobOutcome> OrbController::startConversion(const ImageConverter::JobRequest& request,
                                                   ImageConverter::JobProgress progress) {
    return ImageConverter::convertAll(request, std::move(progress));
}

void OrbController::showOrderWindow(const std::vector<SourceImage>& files, int pages,
                                    std::optional<qint64> limit, OrderWindow::Merge merge) {
    OrderWindow::show(files, pages, limit, std::move(merge));
}

void OrbController::countJob(ImageFormat format, const QStringList& keys, const QStringList& failureKeys) {
    Usage::add(format);
    for (const QString& key : keys)
        Usage::add(key);
    Usage::add(failureKeys);
}
