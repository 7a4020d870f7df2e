/*
 * Drives a live orb through scripted drags, drops and clicks, and turns what it sees into a report
 * and an exit code. The run checks the report's folder, starts a watchdog, makes a work folder and
 * measures the resting orb before the scenarios begin. Waiting is done in nested event loops, so a
 * sampling timer can watch the orb's place and pixels while a scenario's steps run. Each check
 * adds to the shared log and, when it fails, to the list of problems. The end of the run is
 * reached once, by the last scenario or the watchdog, and writes both out.
 */
#include "QaSelfTest.h"

#include "controller/OrbController.h"
#include "controller/OrbPanel.h"
#include "orb/OrbMetrics.h"
#include "orb/OrbPhase.h"
#include "platform/UserSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const QString rule = QString(24, QChar(0x2500));

// A check's text, with the fixed marks.
QString marked(bool passed, const QString& text) {
    return (passed ? QStringLiteral("  \u2713 ") : QStringLiteral("  \u2717 ")) + text;
}

} // namespace

QaSelfTest::QaSelfTest(OrbController& orb, QString reportPath)
    : exitWith([](int code) {
        // _Exit() runs no destructors and flushes no streams, so both are flushed by hand first.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    })
    , orb(orb)
    , report(std::move(reportPath)) {
    UserSettings::setIgnored(true);
}

QaSelfTest::~QaSelfTest() = default;

// Empty both before the folder is made and when making it failed, so callers need only this one
// test.
QString QaSelfTest::workPath() const {
    return work && work->isValid() ? work->path() : QString();
}

QString QaSelfTest::workFile(const QString& name) const {
    // Without its own folder the run writes nowhere: a scenario that needs a file fails instead.
    if (workPath().isEmpty()) throw QAError{QStringLiteral("작업 폴더가 없음")};
    return workPath() + QLatin1Char('/') + name;
}

void QaSelfTest::log(const QString& line) {
    // Written as UTF-8 whatever the locale, and flushed at once so nothing is lost on exit.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    // Kept without the line break, because finish() joins the lines itself for the report.
    lines.append(line);
}

// A failed check doesn't stop the scenario. Its text goes into the list that later decides the
// result line and the exit code; a step that can't go on throws QAError instead.
void QaSelfTest::check(bool passed, const QString& text) {
    log(marked(passed, text));
    if (!passed) problems.append(text);
}

QString QaSelfTest::signedPair(double x, double y) {
    // The sign is always written: 2 and -0.5 give "+2.0, -0.5".
    return QString::asprintf("%+.1f, %+.1f", x, y);
}

QString QaSelfTest::resultLine(const QStringList& problems) {
    if (problems.isEmpty()) return QStringLiteral("결과: 모든 항목 통과");
    QString line = QStringLiteral("결과: 문제 %1건").arg(problems.size());
    for (const QString& problem : problems)
        line += QStringLiteral("\n - ") + problem;
    return line;
}

QString QaSelfTest::phaseText(const OrbPhase& phase) {
    // Not every phase has a format; the text is then empty, and only the working and done phases
    // use it.
    const QString format = phase.format() ? phase.format()->toString() : QString();
    switch (phase.kind()) {
    case OrbPhase::Kind::idle:
        return QStringLiteral("idle");
    case OrbPhase::Kind::dragging:
        return QStringLiteral("dragging");
    case OrbPhase::Kind::picking:
        return QStringLiteral("picking");
    case OrbPhase::Kind::working:
        return QStringLiteral("working(%1)").arg(format);
    case OrbPhase::Kind::done:
        return QStringLiteral("done(%1, %2)").arg(format).arg(phase.count());
    case OrbPhase::Kind::failed:
        return QStringLiteral("failed(%1)").arg(phase.message());
    case OrbPhase::Kind::refused:
        return QStringLiteral("refused(%1)").arg(phase.message());
    }
    return QString();
}

bool QaSelfTest::nonDecreasing(const std::vector<qint64>& values) {
    // Equal neighbours are allowed, so 0, 5, 5, 9 passes and 0, 5, 4 doesn't. An empty or
    // single-valued list passes.
    return std::is_sorted(values.begin(), values.end());
}

// A nested event loop, not a sleep: the orb's animation, the sampler and the watchdog all need
// events to be handled in the meantime. Anything they do can therefore happen during a pause.
void QaSelfTest::pause(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(std::lround(seconds * 1000)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tells three cases apart: no value when no picture can be taken, an empty Capture when the orb
// isn't to be seen, and otherwise the number of visible pixels with their centre's distance from
// the middle.
std::optional<QaSelfTest::Capture> QaSelfTest::capture() const {
    OrbPanel* panel = orb.qaPanel();
    if (!panel) return std::nullopt;
    if (!panel->isVisible()) return Capture{};
    // The panel's own rendering keeps its alpha, with or without a compositor.
    const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (image.width() == 0 || image.height() == 0) return std::nullopt;
    // The grabbed picture leaves out the window's opacity, so the alpha limit is raised to match:
    // 60 at full opacity, 120 at one half. Below about 0.23 the limit passes 255 and no pixel
    // counts. The 0.01 prevents a division by zero.
    const int threshold = int(60 / std::max(0.01, panel->windowOpacity()));
    qint64 count = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < image.height(); ++y) {
        // In this format the bytes of a pixel are red, green, blue, alpha on every machine, so
        // alpha is at x * 4 + 3.
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x * 4 + 3] > threshold) {
                ++count;
                sumX += x;
                sumY += y;
            }
    }
    if (count == 0) return Capture{};
    // Picture pixels per unit of the panel's width. A 200 pixel picture of a panel 100 wide gives
    // 2, and a mean x of 104 then lies (104 - 100) / 2 = 2 units right of the middle.
    const double scale = double(image.width()) / panel->width();
    const double dx = (double(sumX) / count - image.width() / 2.0) / scale;
    const double dy = (double(sumY) / count - image.height() / 2.0) / scale;
    return Capture{int(count), QSizeF(dx, dy)};
}

void QaSelfTest::notePosition(Stats& stats, QPointF centre, QPointF home, const QString& phase) {
    const QPointF d = centre - home;
    // A shift of up to one unit is tolerated. At most three are noted, since the sampler would
    // otherwise add one for every frame.
    if (std::hypot(d.x(), d.y()) > 1 && stats.moved.size() <= 2)
        stats.moved.append(phase + QStringLiteral(" 중 ") + signedPair(d.x(), -d.y()));
}

void QaSelfTest::sample(Stats& stats) {
    // An alert runs its own event loop, in which the sampler goes on ticking, so this is where an
    // alert that blocks a scenario gets answered.
    dismissAlerts();
    OrbPanel* panel = orb.qaPanel();
    if (!panel) return;
    ++stats.frames;
    const QRectF frame = panel->geometry();
    const QPointF c = frame.center();
    const OrbModel& model = orb.model();
    notePosition(stats, c, home, phaseText(model.phase()));

    QScreen* screen = QGuiApplication::screenAt(c.toPoint());
    // A centre outside all screens is measured against the primary one, so a lost orb counts as
    // off screen instead of being passed over.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRectF area = screen->geometry();
        std::vector<QRectF> shown{QRectF(c.x() - OrbMetrics::orb / 2, c.y() - OrbMetrics::orb / 2,
                                         OrbMetrics::orb, OrbMetrics::orb)};
        if (model.expanded() || model.phase().isRefused()) {
            const QSizeF hint = model.hintOffset();
            // The hint is taken as 160 x 24 around its offset from the orb. With the centre at
            // 500, 300 and an offset of 0, -90 the rectangle starts at 420, 198.
            shown.emplace_back(c.x() + hint.width() - 80, c.y() + hint.height() - 12, 160, 24);
        }
        for (const QRectF& r : shown)
            if (!area.contains(r)) {
                // Counts frames, not rectangles: the break keeps a frame with both orb and hint
                // outside from counting twice.
                ++stats.offscreen;
                break;
            }
    }

    const OrbPhase::Kind kind = model.phase().kind();
    // The baseline was measured on the resting, collapsed orb, so only frames with the collapsed
    // panel are compared, and those drawn while dragging or refusing are left out.
    if (canCapture && panel->width() == int(OrbMetrics::collapsedSide) && kind != OrbPhase::Kind::dragging &&
        kind != OrbPhase::Kind::refused) {
        if (const std::optional<Capture> now = capture()) {
            // Under half of the baseline counts as vanished. Such a frame adds nothing to the
            // drift, as the centre of the few pixels left says little about where the orb is.
            if (now->pixels < baselinePixels / 2)
                ++stats.vanished;
            else
                stats.drift = std::max(stats.drift, std::hypot(now->offset.width(), now->offset.height()));
        }
    }
}

void QaSelfTest::dismissAlerts() {
    // An alert would wait for a person; the run logs it and answers it with its default button.
    QWidget* modal = QApplication::activeModalWidget();
    // Null both when nothing is modal and when the modal widget isn't a message box; other dialogs
    // are left alone.
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || !box->isVisible()) return;
    log(QStringLiteral("  · 알림: ") + box->text());
    box->done(QMessageBox::Cancel);
}

// The sampler works only while the body waits in an event loop. Its lambda refers to the local
// stats, so it must not outlive this call.
void QaSelfTest::scenario(const QString& title, const std::function<void()>& body) {
    log(QStringLiteral("\n") + title);
    Stats stats;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.setInterval(8);
    QObject::connect(&sampler, &QTimer::timeout, [this, &stats] { sample(stats); });
    sampler.start();
    try {
        body();
    } catch (const QAError& error) {
        // A broken-off scenario becomes a failed check, and the drag is ended so that the next
        // scenario starts from rest. If the orb doesn't settle within 20 seconds, that second
        // error is dropped, since the last check below reports the same state.
        check(false, QStringLiteral("중단: ") + error.description);
        orb.dragEnded();
        try {
            waitIdle(20);
        } catch (const QAError&) {
        }
    }
    // Stopped before the checks, so the numbers they judge no longer change.
    sampler.stop();

    check(stats.moved.isEmpty(), QStringLiteral("오브 위치가 그대로 (%1)")
                                     .arg(stats.moved.isEmpty() ? QStringLiteral("%1프레임").arg(stats.frames)
                                                                : stats.moved.join(QStringLiteral(", "))));
    check(stats.offscreen == 0, QStringLiteral("오브·안내 문구가 화면 안에 보임 (%1)").arg(stats.offscreen));
    // Without captures both counters would be untouched, and the checks would pass without having
    // looked at anything.
    if (canCapture) {
        check(stats.vanished == 0, QStringLiteral("오브가 사라진 프레임 없음 (%1)").arg(stats.vanished));
        check(stats.drift < 3, QString::asprintf("그려진 오브가 흔들리지 않음 (최대 %.1fpt)", stats.drift));
    }
    OrbPanel* panel = orb.qaPanel();
    check(orb.model().phase() == OrbPhase::idle() && panel &&
              panel->width() == int(OrbMetrics::collapsedSide),
          QStringLiteral("끝나면 대기 상태로 돌아옴"));
}

// Idle alone isn't enough: the panel must also be back to its collapsed width, which may come
// later. The timeout is in seconds and ends in a QAError that names the phase it hung in.
void QaSelfTest::waitIdle(double timeout) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        OrbPanel* panel = orb.qaPanel();
        if (orb.model().phase() == OrbPhase::idle() && panel &&
            panel->width() == int(OrbMetrics::collapsedSide)) {
            // Gives the sampler some frames of the orb at rest before the scenario is judged.
            pause(0.3);
            return;
        }
        if (clock.elapsed() > timeout * 1000)
            throw QAError{QStringLiteral("%1초 안에 대기 상태로 돌아오지 않음 (%2)")
                              .arg(qint64(timeout))
                              .arg(phaseText(orb.model().phase()))};
        pause(0.05);
    }
}

std::optional<QSizeF> QaSelfTest::pointOn(ImageFormat format) const {
    for (const Petal& petal : orb.model().petals()) {
        if (petal.format() != format) continue;
        // Aims at the middle of the petal, halfway between its radii. With radii 40 and 80 and a
        // mid angle of a quarter turn, r is 60 and the point is 0, -60: straight up, because y is
        // negated for the screen.
        const double r = (petal.inner + petal.outer) / 2;
        const double theta = petal.midAngle();
        return QSizeF(r * std::cos(theta), -r * std::sin(theta));
    }
    return std::nullopt;
}

QString QaSelfTest::makeImage(const QString& name, int side) const {
    const QString path = workFile(name);
    // Four to three: a side of 400 gives 400 x 300. The data is PNG whatever suffix the name has.
    QImage image(side, side * 3 / 4, QImage::Format_RGB32);
    image.fill(QColor::fromRgbF(0.3f, 0.5f, 0.8f));
    image.save(path, "PNG");
    return path;
}

// Plays a whole drag in the order a real one has: enter, hover, drop, then wait for the result.
// The pauses let the petals open and the hover take effect before each is checked.
void QaSelfTest::dragAndDrop(const QStringList& paths, ImageFormat onto) {
    const QString label = onto.label();
    check(orb.dragEntered(paths), QStringLiteral("끌어오면 받아들임"));
    pause(0.8);
    check(orb.model().expanded(), QStringLiteral("포맷 칸이 펼쳐짐"));
    const std::optional<QSizeF> point = pointOn(onto);
    // Without a petal there is no place to drop on, so the scenario is broken off here instead of
    // noting a failure and going on.
    if (!point) throw QAError{label + QStringLiteral(" 칸을 찾지 못함")};
    orb.pointerMoved(*point);
    pause(0.35);
    check(orb.model().hovered() == std::optional<ImageFormat>(onto), label + QStringLiteral(" 칸에 올라감"));
    check(orb.dragDropped(), QStringLiteral("놓으면 변환 시작"));
    waitIdle(20);
}

bool QaSelfTest::popoverVisible() const {
    const QWidget* tip = orb.onboardingTip();
    return tip && tip->isVisible();
}

bool QaSelfTest::waitPopover(bool visible) {
    // Up to 40 polls of 0.05 s, about two seconds. The state is read once more after the loop, so
    // a change during the last pause still counts.
    for (int poll = 0; poll < 40; ++poll) {
        if (popoverVisible() == visible) break;
        pause(0.05);
    }
    return popoverVisible() == visible;
}

int QaSelfTest::entriesIn(const QString& folder) const {
    const QDir dir(workFile(folder));
    // A folder that was never made counts as empty. Hidden and system entries are included below,
    // so leftovers of that sort are counted too.
    if (!dir.exists()) return 0;
    return int(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size());
}

void QaSelfTest::run() {
    // A report that cannot be written is known before anything runs.
    const QFileInfo folder(QFileInfo(report).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        std::fprintf(stderr, "kelvara: the report folder %s is missing or not writable\n",
                     qUtf8Printable(folder.filePath()));
        exitWith(1);
        return;
    }
    watchdog = std::make_unique<QTimer>();
    watchdog->setSingleShot(true);
    QObject::connect(watchdog.get(), &QTimer::timeout, [this] {
        // The timer fires inside whichever nested loop is waiting, so even a hung scenario ends
        // with a report.
        finish(QStringLiteral("중단: 시간 초과 (%1초)").arg(qint64(watchdogSeconds)));
    });
    watchdog->start(int(watchdogSeconds * 1000));

    // A private folder with a random name: nobody else can put anything in it first. Qt gives an
    // empty temporary path when TMPDIR names no folder, which must not become the root.
    const QString temporary = QDir::tempPath();
    if (!temporary.isEmpty()) {
        work = std::make_unique<QTemporaryDir>(
            temporary + QStringLiteral("/kelvara-qa-%1-XXXXXX").arg(QDateTime::currentSecsSinceEpoch()));
        // finish() removes the folder itself; it can't be left to the destructor, as the default
        // exit runs none.
        work->setAutoRemove(false);
    }

    pause(1.2);
    // Noted before any scenario, because notePosition() measures every sampled frame against this
    // point.
    if (OrbPanel* panel = orb.qaPanel()) home = QRectF(panel->geometry()).center();
    log(QStringLiteral("화면 동작 점검 (Kelvara %1)").arg(OrbController::version()));
    log(QStringLiteral("작업 폴더: ") +
        (!workPath().isEmpty() ? workPath() : QStringLiteral("(만들 수 없음)")) + QStringLiteral("\n"));

    const std::optional<Capture> baseline = capture();
    // With 200 visible pixels or fewer there is nothing sound to compare later frames with, so the
    // pixel checks are skipped and only the geometry is watched.
    if (!baseline || baseline->pixels <= 200) {
        log(QStringLiteral(
            "  · 창을 찍을 수 없어 '사라짐·흔들림' 화소 검사는 건너뜁니다 (창 위치 검사는 계속)"));
    } else {
        baselinePixels = baseline->pixels;
        canCapture = true;
        check(std::abs(baseline->offset.width()) < 2 && std::abs(baseline->offset.height()) < 2,
              QStringLiteral("대기: 오브가 창 한가운데 (") +
                  signedPair(baseline->offset.width(), baseline->offset.height()) + QStringLiteral(")"));
    }

    onboardingDrag();
    scenario(QStringLiteral("1. 사진 3장 → PDF 칸에 놓기 (합치기)"), [this] { mergeThree(); });
    scenario(QStringLiteral("2. 폴더 40장 → JPG (진행률)"), [this] { folderProgress(); });
    scenario(QStringLiteral("3. 여러 쪽 PDF → PNG"), [this] { pdfPages(); });
    scenario(QStringLiteral("4. 열 수 없는 파일 → 거절 안내 후 제자리"), [this] { damagedImage(); });
    scenario(QStringLiteral("4-2. 바꿀 수 없는 형식 → 형식 이름 안내, 놓으면 '개선 요청…'"),
             [this] { unsupportedType(); });
    scenario(QStringLiteral("5. 클릭으로 고르기 (Dock·파일 선택과 같은 흐름)"), [this] { clickToPick(); });
    finish();
}

void QaSelfTest::finish(const QString& extraProblem) {
    if (finished) return;
    // Set before anything else, so that the watchdog and the normal end can't both write a report.
    // The first caller wins.
    finished = true;
    if (watchdog) watchdog->stop();
    if (!extraProblem.isEmpty()) check(false, extraProblem);
    log(QStringLiteral("\n") + rule);
    // Logged before the file is written, so the report holds the result line as well.
    log(resultLine(problems));

    // Writes to a temporary file and puts it in place on commit, so an earlier report stays whole
    // if this one fails. commit() also fails after a failed write, which covers the line above it.
    QSaveFile file(report);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        written = file.commit();
    }
    if (!written)
        std::fprintf(stderr, "kelvara: the report could not be written to %s: %s\n", qUtf8Printable(report),
                     qUtf8Printable(file.errorString()));
    // Only the folder this run made; removeRecursively does not follow links out of it.
    if (work && work->isValid()) work->remove();
    // Zero needs both no problems and a written report. A report that can't be saved shows up only
    // on stderr and in this code.
    exitWith(problems.isEmpty() && written ? 0 : 1);
}
