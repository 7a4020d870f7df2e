// The self-test's scenarios, in the order QaSelfTest::run() plays them.

#include "QaSelfTest.h"

#include "controller/OrbContainerView.h"
#include "controller/OrbController.h"
#include "controller/OrbPanel.h"
#include "engine/InputDetection.h"
#include "orb/OrbPhase.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

// The defaults key for the orb's stored position; onboardingDrag reads it before the drag and puts
// it back afterwards.
const QString centreKey = QStringLiteral("orb.center");

// Posts a left-button event to the end of the application's own queue, as the window system would.
void postMouse(QWidget* target, QEvent::Type type, QPointF local, QPointF global) {
    // Qt's buttons are the state after the event, so a release reports none held while a press or
    // a move reports the left one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The event must live on the heap, because postEvent takes ownership and the queue deletes it
    // after delivery.
    auto* event = new QMouseEvent(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::postEvent(target, event);
}

bool fileExists(const QString& path) {
    return QFileInfo::exists(path);
}

// Writes bytes with a plain file write; a failure ends the scenario.
void writeBytes(const QString& path, const QByteArray& bytes, const QString& name) {
    // A short write counts as a failure just as a failed open does. The file closes when this
    // function returns, so the bytes are on disk before a caller hands the path to the orb.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw QaSelfTest::QAError{name + QStringLiteral("을(를) 쓸 수 없음")};
}

} // namespace

// Works on the user's real orb position and pointer, so both are recorded before anything moves
// and restored at the end.
void QaSelfTest::onboardingDrag() {
    log(QStringLiteral("\n0. 첫 실행 말풍선이 떠 있어도 오브를 끌어 옮김"));
    OrbPanel* panel = orb.qaPanel();
    if (!panel) return;
    Defaults& defaults = Defaults::standard();
    const QPoint start = panel->geometry().topLeft();
    const std::optional<QString> saved = defaults.string(centreKey);
    const QPoint pointer = QCursor::pos();

    // The bubble may already be up from a real first run; it is opened here only when it is not.
    if (!popoverVisible()) orb.showOnboarding(std::nullopt, false);
    check(waitPopover(true), QStringLiteral("말풍선이 떠 있음"));
    pause(0.8);

    // Qt's screen coordinates are y down: the drag goes 120 left and 80 down.
    QWidget* target = panel->contentView() ? static_cast<QWidget*>(panel->contentView()) : panel;
    // The conversion to QRectF gives the exact middle, where QRect::center() would round to a
    // whole pixel; c and mid are that point in screen and in window coordinates.
    const QPointF c = QRectF(panel->geometry()).center();
    const QPointF mid(panel->width() / 2.0, panel->height() / 2.0);
    QCursor::setPos(c.toPoint());
    postMouse(target, QEvent::MouseButtonPress, mid, c);
    pause(0.08);
    // Eight steps of (-15, 10) add up to (-120, 80), so the last move already stands where the
    // button is released. The real cursor goes along with each event, so code asking for either
    // position finds the same place.
    for (int k = 1; k <= 8; ++k) {
        const QPointF step(-15.0 * k, 10.0 * k);
        QCursor::setPos((c + step).toPoint());
        postMouse(target, QEvent::MouseMove, mid + step, c + step);
        pause(0.04);
    }
    const QPointF end(-120, 80);
    QCursor::setPos((c + end).toPoint());
    postMouse(target, QEvent::MouseButtonRelease, mid + end, c + end);
    pause(0.5);

    // For an exact drag d is (-120, 80), reported as (-120, -80); one pixel of rounding is allowed
    // on each axis.
    const QPoint d = panel->geometry().topLeft() - start;
    // Reported with y up, as the expectation is written.
    check(std::abs(d.x() + 120) <= 1 && std::abs(-d.y() + 80) <= 1,
          QStringLiteral("처음 끌기에 오브가 옮겨짐 (") + signedPair(d.x(), -d.y()) +
              QStringLiteral(", 기대 ") + signedPair(-120, -80) + QStringLiteral(")"));
    check(waitPopover(false), QStringLiteral("말풍선이 닫힘"));

    // The stored value is put back after the move, so it replaces whatever the drag or this move
    // may have saved. A key that was absent is removed, not written empty, or the comparison with
    // saved below would fail.
    orb.moveOrb(start);
    if (saved)
        defaults.set(centreKey, *saved);
    else
        defaults.remove(centreKey);
    QCursor::setPos(pointer);
    // Pending events run before the comparison, so a late move or save would show up in it.
    pause(0.3);
    check(panel->geometry().topLeft() == start && defaults.string(centreKey) == saved,
          QStringLiteral("원래 자리로 되돌리고 저장된 자리(orb.center) 원복 (") +
              saved.value_or(QStringLiteral("없음")) + QStringLiteral(")"));
}

// The expected name is the first file's name plus the number of the others: three sources give "외
// 2장". The drag returns only once the orb is at rest, so the result can be looked for at once.
void QaSelfTest::mergeThree() {
    QStringList sources;
    for (int n = 1; n <= 3; ++n)
        sources.append(makeImage(QStringLiteral("사진 %1.png").arg(n), 600));
    dragAndDrop(sources, ImageFormat::pdf);
    check(fileExists(workFile(QStringLiteral("사진 1 외 2장.pdf"))),
          QStringLiteral("'사진 1 외 2장.pdf' 생김"));
}

void QaSelfTest::folderProgress() {
    const QString folder = workFile(QStringLiteral("앨범"));
    if (!QDir().mkpath(folder)) throw QAError{QStringLiteral("'앨범' 폴더를 만들 수 없음")};
    // The number is padded to two digits, IMG_01 to IMG_40, so sorting by name keeps the numeric
    // order.
    for (int n = 1; n <= 40; ++n)
        makeImage(QStringLiteral("앨범/IMG_%1.png").arg(n, 2, 10, QLatin1Char('0')), albumSide);

    // Declared before the timer, so it outlives the connection whose lambda holds a reference to
    // it.
    std::vector<qint64> seen;
    QTimer observer;
    observer.setTimerType(Qt::PreciseTimer);
    observer.setInterval(4);
    // Fires from the event loops that run inside dragAndDrop. Only changes are kept: readings of
    // 0, 0, 3, 3, 7 become 0, 3, 7, while a step back from 7 to 3 would be kept too and so be
    // noticed. Values outside the working phase are ignored, so a reset before or after does not
    // count.
    QObject::connect(&observer, &QTimer::timeout, [this, &seen] {
        if (orb.model().phase().kind() != OrbPhase::Kind::working) return;
        const qint64 progress = orb.model().progress();
        if (seen.empty() || seen.back() != progress) seen.push_back(progress);
    });
    observer.start();
    try {
        dragAndDrop({folder}, ImageFormat::jpeg);
    } catch (...) {
        // A time-out still has to end the scenario, so the error goes on once the observer is
        // quiet.
        observer.stop();
        throw;
    }
    observer.stop();
    // An empty or one-value list could never go backwards, so two different readings are required
    // for the check to mean something.
    check(nonDecreasing(seen) && seen.size() >= 2,
          QStringLiteral("진행률이 뒤로 가지 않음 (%1번 바뀜)").arg(seen.size()));
    const int n = entriesIn(QStringLiteral("앨범 (JPG)"));
    check(n == 40, QStringLiteral("'앨범 (JPG)' 폴더에 40장 (%1)").arg(n));
}

void QaSelfTest::pdfPages() {
    const QString path = workFile(QStringLiteral("보고서.pdf"));
    {
        // The inner block destroys the painter and the writer, so the document is complete and
        // closed before it is dragged.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
        // At 72 dots per inch one painter unit is one point, which lets the drawing below use the
        // page's own 595 by 842 measures.
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer)) throw QAError{QStringLiteral("보고서.pdf를 만들 수 없음")};
        for (int page = 0; page < 3; ++page) {
            // Painting begins on a first page, so a new one is started only before the second and
            // third; the file ends up with exactly three.
            if (page > 0) writer.newPage();
            // The rectangle sits 60 points above the bottom; the painter counts from the top.
            painter.fillRect(QRectF(60, 842 - 60 - 40, 300, 40), QColor::fromRgbF(0.2f, 0.2f, 0.2f));
        }
        painter.end();
    }
    if (!fileExists(path)) throw QAError{QStringLiteral("보고서.pdf를 만들 수 없음")};
    dragAndDrop({path}, ImageFormat::png);
    const int n = entriesIn(QStringLiteral("보고서 (PNG)"));
    check(n == 3, QStringLiteral("'보고서 (PNG)' 폴더에 3장 (%1)").arg(n));
}

// The name promises a PNG but the bytes are not one, so the refusal has to come from looking at
// the content, not the extension.
void QaSelfTest::damagedImage() {
    const QString path = workFile(QStringLiteral("손상.png"));
    writeBytes(path, QByteArrayLiteral("not an image"), QStringLiteral("손상.png"));
    check(!orb.dragEntered({path}), QStringLiteral("끌어오는 순간 거절 (+ 표시 없음)"));
    // Leaves time for an expansion to begin, so that the check would catch one.
    pause(0.6);
    check(orb.model().phase().isRefused() && !orb.model().expanded(),
          QStringLiteral("펼치지 않고 이유만 표시"));
    orb.dragEnded();
    waitIdle(20);
}

void QaSelfTest::unsupportedType() {
    const QString path = workFile(QStringLiteral("영상.mp4"));
    writeBytes(path, QByteArrayLiteral("not a video"), QStringLiteral("영상.mp4"));
    check(!orb.dragEntered({path}), QStringLiteral("끌어오는 순간 거절 (+ 표시 없음)"));
    pause(0.6);
    // The message names the file's extension in capitals: "영상.mp4" gives "MP4".
    const QString refusal = QStringLiteral("MP4 파일은 바꿀 수 없습니다");
    check(orb.model().phase() == OrbPhase::refused(refusal) && !orb.model().expanded(),
          QStringLiteral("\"") + refusal + QStringLiteral("\" 표시"));
    check(orb.model().request().has_value() && !orb.model().requestShown(),
          QStringLiteral("끄는 동안은 버튼 없음"));
    // Called directly in place of letting go of the files, which is when the button should appear.
    orb.showRequest();
    pause(0.5);
    check(orb.model().requestShown() && orb.model().requestRect().width() > 0,
          QStringLiteral("놓은 뒤 '개선 요청…' 표시"));
    // A point far from the request button, so the click dismisses the refusal without choosing the
    // request.
    orb.refusalClicked(QSizeF(9999, 9999));
    waitIdle(20);
}

void QaSelfTest::clickToPick() {
    const QString path = makeImage(QStringLiteral("한 장.png"), 600);
    orb.present({path}, std::nullopt);
    QElapsedTimer clock;
    clock.start();
    // Leaves the loop on success and after three seconds alike; the check that follows tells the
    // two apart.
    while ((orb.model().phase().kind() != OrbPhase::Kind::picking || !orb.model().expanded()) &&
           clock.elapsed() < 3000)
        pause(0.05);
    // The time printed below includes this settling pause: a menu open after 0.40 seconds is
    // reported as about 0.70.
    pause(0.3);
    check(orb.model().phase() == OrbPhase::picking() && orb.model().expanded(),
          QString::asprintf("메뉴가 펼쳐짐 (%.2f초)", clock.elapsed() / 1000.0));
    const std::optional<QSizeF> point = pointOn(ImageFormat::heic);
    if (!point) throw QAError{QStringLiteral("HEIC 칸을 찾지 못함")};
    orb.click(*point);
    waitIdle(20);
    check(fileExists(workFile(QStringLiteral("한 장.heic"))), QStringLiteral("'한 장.heic' 생김"));
}
