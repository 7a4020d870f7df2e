/*
 * Builds named, repeatable states of the orb for the tests to draw and measure. A scene in the
 * table pairs a panel size with a setup function and, where a transition matters, a second step
 * and the time to wait after it. Playing a scene looks it up, sizes the view, changes the model
 * and moves a virtual clock forward, so animations reach a known moment without real waiting. The
 * picture is then taken by painting the view straight into an image.
 */
#include "OrbScenes.h"

#include "doubles/VirtualAnimationClock.h"
#include "engine/LS.h"
#include "orb/Anim.h"
#include "orb/RadialLayout.h"

#include <QLinearGradient>
#include <QPainter>

#include <stdexcept>

namespace OrbScenes {

namespace {

// The index of the pdf entry in slots(); reordering the formats there means changing this too.
constexpr int pdfSlot = 3;

// The state every scene starts from: the ring laid out and closed, as the controller leaves it.
void base(OrbModel& m) {
    m.setPetals(ring());
    m.setInnerRadius(47);
    m.setOuterRadius(101);
}

// Also the starting point of the bare, crop and picking scenes, which call it first and then
// override what differs; calling it last would undo their changes.
void dragging(OrbModel& m) {
    base(m);
    m.setPhase(OrbPhase::dragging());
    m.setFileCount(3);
    m.setImageCount(3);
    m.setSourceFormat(ImageFormat::jpeg);
    m.setThumbnail(photo(160, 120));
    m.setDisabled({});
    // The label sits below the ring and the sub-choices: outer radius + 22 + 40.
    m.setHintOffset(QSizeF(0, 163));
    m.setExpanded(true);
    m.setHoveredSlot(pdfSlot);
    m.setArmed(pdfSlot);
    m.setHoveredMode(PageMode::combined);
}

} // namespace

std::vector<Slot> slots() {
    const ImageFormat formats[] = {ImageFormat::jpeg, ImageFormat::png,  ImageFormat::heic,
                                   ImageFormat::pdf,  ImageFormat::tiff, ImageFormat::jpeg};
    std::vector<Slot> list(6);
    for (int k = 0; k < 6; ++k)
        list[k].format = formats[k];
    // The sixth slot repeats the jpeg format of the first, so only its name and size limit set the
    // two apart.
    list[5].name = QStringLiteral("블로그");
    list[5].limit = 2'000'000;
    return list;
}

std::vector<Petal> ring() {
    // The point is the middle of a 1920 by 1080 area, 540 from the nearest edge, well beyond the
    // ring's radius of 101. The count of 6 has to match the length of slots().
    return Petal::fromLayout(slots(), RadialLayout::make(6, {960, 540}, QRectF(0, 0, 1920, 1080)));
}

QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(92, 150, 214));
    sky.setColorAt(1, QColor(236, 200, 150));
    // A new QImage holds undefined pixels; this fill covers all of them before anything else is
    // drawn.
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170));
    p.drawEllipse(QPointF(width * 0.72, height * 0.3), height * 0.1, height * 0.1);
    QPainterPath hills;
    hills.moveTo(0, height);
    hills.lineTo(0, height * 0.7);
    // For a 160 by 120 picture the ridge starts at (0, 84), curves to (88, 86.4) and ends at (160,
    // 90).
    hills.quadTo(width * 0.3, height * 0.45, width * 0.55, height * 0.72);
    hills.quadTo(width * 0.8, height * 0.55, width, height * 0.75);
    hills.lineTo(width, height);
    p.setBrush(QColor(62, 110, 80));
    p.drawPath(hills);
    return image;
}

QImage render(OrbRootView& view, double pixelRatio) {
    QImage image(qRound(view.width() * pixelRatio), qRound(view.height() * pixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    // Lets the view paint in its own coordinates: a side of 346 at ratio 2 fills 692 pixels.
    image.setDevicePixelRatio(pixelRatio);
    // Whatever the view leaves unpainted must read as alpha 0, which the tests check in the
    // corners.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter);
    return image;
}

const std::vector<Scene>& all() {
    using namespace std::chrono_literals;
    // Built once, so references to scenes stay valid for the whole run. The setup functions run at
    // each play, so translated texts are looked up then and not when the table is made.
    static const std::vector<Scene> scenes = {
        {QStringLiteral("idle"), 112, [](OrbModel& m) { base(m); }, nullptr},
        {QStringLiteral("idle-hover"), 112,
         [](OrbModel& m) {
             base(m);
             m.setOrbHover(true);
         },
         nullptr},
        {QStringLiteral("dragging"), 346, dragging, nullptr},
        {QStringLiteral("dragging-bare"), 346,
         [](OrbModel& m) {
             dragging(m);
             m.setThumbnail(std::nullopt);
         },
         nullptr},
        {QStringLiteral("dragging-crop"), 346,
         [](OrbModel& m) {
             dragging(m);
             m.setHoveredSlot(std::nullopt);
             m.setArmed(std::nullopt);
             m.setHoveredMode(std::nullopt);
             m.setCropHover(true);
         },
         nullptr},
        {QStringLiteral("picking"), 346,
         [](OrbModel& m) {
             dragging(m);
             m.setPhase(OrbPhase::picking());
             m.setHoveredSlot(std::nullopt);
             m.setArmed(std::nullopt);
             m.setHoveredMode(std::nullopt);
             m.setHintOffset(QSizeF(0, 163));
             // Slot 2 is the heic entry of slots().
             m.setDisabled({2});
         },
         nullptr},
        {QStringLiteral("working-progress"), 112,
         [](OrbModel& m) {
             base(m);
             m.setPhase(OrbPhase::working(ImageFormat::png));
             m.setTotal(12);
             m.setProgress(5);
             m.setSettling(false);
         },
         nullptr},
        {QStringLiteral("working-single"), 112,
         [](OrbModel& m) {
             base(m);
             m.setPhase(OrbPhase::working(ImageFormat::png));
             m.setTotal(1);
             m.setSettling(false);
         },
         nullptr},
        {QStringLiteral("done"), 112,
         [](OrbModel& m) {
             base(m);
             m.setPhase(OrbPhase::working(ImageFormat::png));
             m.setTotal(1);
         },
         [](OrbModel& m) {
             // The job is already set up as working, so the change to done is what this scope
             // animates. The 300ms wait catches the sweep under way; two seconds would show it
             // gone.
             AnimScope scope(Anim::spring(0.5, 0.85));
             m.setPhase(OrbPhase::done(ImageFormat::png, 1));
         },
         300ms},
        {QStringLiteral("done-many"), 112,
         [](OrbModel& m) {
             base(m);
             m.setPhase(OrbPhase::working(ImageFormat::jpeg));
             m.setTotal(5);
             m.setProgress(5);
         },
         [](OrbModel& m) {
             AnimScope scope(Anim::spring(0.5, 0.85));
             m.setPhase(OrbPhase::done(ImageFormat::jpeg, 5));
         },
         2000ms},
        {QStringLiteral("done-thousand"), 112,
         [](OrbModel& m) {
             base(m);
             m.setPhase(OrbPhase::working(ImageFormat::heic));
             m.setTotal(1000);
             m.setProgress(1000);
         },
         [](OrbModel& m) {
             AnimScope scope(Anim::spring(0.5, 0.85));
             m.setPhase(OrbPhase::done(ImageFormat::heic, 1000));
         },
         2000ms},
        {QStringLiteral("failed"), 112,
         [](OrbModel& m) {
             base(m);
             m.setPhase(OrbPhase::failed(QStringLiteral("읽을 수 없는 파일: a.jpg")));
         },
         nullptr},
        {QStringLiteral("refused"), 300,
         [](OrbModel& m) {
             base(m);
             m.setHintOffset(QSizeF(0, 58));
             m.setRequest(ImprovementRequest{});
             {
                 // The inner block ends this scope before the next one opens, so the phase change
                 // takes 0.35 s and the request's appearance 0.25 s.
                 AnimScope scope(Anim::easeInOut(0.35));
                 m.setPhase(OrbPhase::refused(L(LS::format("%@ 파일은 바꿀 수 없습니다", "PSD"))));
             }
             AnimScope scope(Anim::easeInOut(0.25));
             m.setRequestShown(true);
         },
         nullptr},
        {QStringLiteral("notice"), 440,
         [](OrbModel& m) {
             base(m);
             m.setHintOffset(QSizeF(0, 58));
             // Opened after the offset is set, so only the notice and its texts change inside the
             // animation.
             AnimScope scope(Anim::easeInOut(0.35));
             m.setNotice(L("일부 파일이 정한 용량보다 큽니다"));
             m.setNoticeDetail(QStringLiteral("photo-0412.jpg · 2.4MB"));
             m.setNoticeAction(L("확인"));
         },
         nullptr},
        {QStringLiteral("locate"), 112,
         [](OrbModel& m) {
             base(m);
             m.setLocatePulses(3);
             m.setLocating(true);
             m.setLocateRun(1);
         },
         nullptr},
    };
    return scenes;
}

const Scene& named(const QString& name) {
    for (const Scene& scene : all())
        if (scene.name == name) return scene;
    // An unknown name throws with that name as its message, so a misspelt scene can't pass for
    // another.
    throw std::out_of_range(name.toStdString());
}

// The model is not reset first: when a second scene is played on the same stage, values it doesn't
// set stay as the earlier one left them.
void play(const Scene& scene, OrbModel& model, OrbRootView& view, VirtualAnimationClock& clock) {
    using namespace std::chrono_literals;
    view.resize(scene.side, scene.side);
    scene.set(model);
    // Gives animations started by the setup two seconds to run before the second step; the done
    // scene is thus seen 2300ms after its start.
    clock.advance(2000ms);
    if (scene.then) {
        scene.then(model);
        clock.advance(scene.after);
    }
}

Stage::Stage(double referenceStart)
    : clock(std::make_unique<VirtualAnimationClock>(referenceStart)) {}

void Stage::play(const QString& name) {
    // The qualified name is needed because this member hides the free function of the same name.
    OrbScenes::play(named(name), model, view, *clock);
}

} // namespace OrbScenes
