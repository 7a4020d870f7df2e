#pragma once
// Everything the orb shows, in one observable object: the phase, the petals and radii, what the
// pointer is over, the current files, the running job, the locate glow, and the refusal and
// notice labels. The orb controller writes it; the views draw from it; main thread only.
//
// Writing a published property reports changed(property, anim) on every write, also when the
// value is the same: observers redraw on each report, and anim is the animation the write was
// made under (Anim::current(), set by an AnimScope), so a view animates or jumps as the write did.
// The plain properties (locatePulses, labelArea, requestRect, noticeRect) report nothing; a view picks them
// up at its next redraw.

#include "Anim.h"
#include "OrbPhase.h"
#include "Petal.h"
#include "engine/ImageFormat.h"
#include "engine/ImprovementRequest.h"
#include "engine/PageMode.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class OrbModel : public QObject {
    Q_OBJECT
public:
    // The published properties, as changed() names them.
    enum class Property {
        phase,
        expanded,
        petals,
        innerRadius,
        outerRadius,
        hoveredSlot,
        disabled,
        sourceFormat,
        fileCount,
        progress,
        total,
        settling,
        excluded,
        imageCount,
        pdfPages,
        hasMultiPagePdf,
        splitPages,
        excludedPdf,
        dimHoverSlot,
        armed,
        hoveredMode,
        thumbnail,
        bump,
        locating,
        locateRun,
        hintOffset,
        orbHover,
        cropHover,
        notice,
        request,
        requestShown,
        requestHover,
        noticeAction,
        noticeDetail,
        noticeHover,
    };
    Q_ENUM(Property)

    explicit OrbModel(QObject* parent = nullptr);

    // The current phase.
    const OrbPhase& phase() const { return state.phase; }
    void setPhase(const OrbPhase& value) { write(state.phase, value, Property::phase); }
    // The ring of petals is open.
    bool expanded() const { return state.expanded; }
    void setExpanded(bool value) { write(state.expanded, value, Property::expanded); }
    // The petals of the current ring, one per slot.
    const std::vector<Petal>& petals() const { return state.petals; }
    void setPetals(const std::vector<Petal>& value) { write(state.petals, value, Property::petals); }
    // Radii of the current layout.
    double innerRadius() const { return state.innerRadius; }
    void setInnerRadius(double value) { write(state.innerRadius, value, Property::innerRadius); }
    double outerRadius() const { return state.outerRadius; }
    void setOuterRadius(double value) { write(state.outerRadius, value, Property::outerRadius); }
    // The slot of the enabled petal under the pointer.
    const std::optional<int>& hoveredSlot() const { return state.hoveredSlot; }
    void setHoveredSlot(const std::optional<int>& value) {
        write(state.hoveredSlot, value, Property::hoveredSlot);
    }
    // Slots whose petals would only copy the current files unchanged: drawn dimmed, never chosen.
    const QSet<int>& disabled() const { return state.disabled; }
    void setDisabled(const QSet<int>& value) { write(state.disabled, value, Property::disabled); }
    // The one format all accepted files share; none when they differ or one has none.
    const std::optional<ImageFormat>& sourceFormat() const { return state.sourceFormat; }
    void setSourceFormat(const std::optional<ImageFormat>& value) {
        write(state.sourceFormat, value, Property::sourceFormat);
    }
    // Accepted files of the gesture.
    qint64 fileCount() const { return state.fileCount; }
    void setFileCount(qint64 value) { write(state.fileCount, value, Property::fileCount); }
    // Work items finished in the running job, and its work items.
    qint64 progress() const { return state.progress; }
    void setProgress(qint64 value) { write(state.progress, value, Property::progress); }
    qint64 total() const { return state.total; }
    void setTotal(qint64 value) { write(state.total, value, Property::total); }
    // The first moments of a job, while the disc shows no progress.
    bool settling() const { return state.settling; }
    void setSettling(bool value) { write(state.settling, value, Property::settling); }
    // Files of the gesture left out as unusable.
    qint64 excluded() const { return state.excluded; }
    void setExcluded(qint64 value) { write(state.excluded, value, Property::excluded); }
    // Accepted files that are images (not PDF).
    qint64 imageCount() const { return state.imageCount; }
    void setImageCount(qint64 value) { write(state.imageCount, value, Property::imageCount); }
    // Pages of the accepted PDFs.
    qint64 pdfPages() const { return state.pdfPages; }
    void setPdfPages(qint64 value) { write(state.pdfPages, value, Property::pdfPages); }
    // An accepted PDF has two or more pages.
    bool hasMultiPagePdf() const { return state.hasMultiPagePdf; }
    void setHasMultiPagePdf(bool value) { write(state.hasMultiPagePdf, value, Property::hasMultiPagePdf); }
    // Pages of the accepted PDFs that have two or more.
    qint64 splitPages() const { return state.splitPages; }
    void setSplitPages(qint64 value) { write(state.splitPages, value, Property::splitPages); }
    // The left-out files include a PDF.
    bool excludedPdf() const { return state.excludedPdf; }
    void setExcludedPdf(bool value) { write(state.excludedPdf, value, Property::excludedPdf); }
    // The slot of a disabled petal under the pointer.
    const std::optional<int>& dimHoverSlot() const { return state.dimHoverSlot; }
    void setDimHoverSlot(const std::optional<int>& value) {
        write(state.dimHoverSlot, value, Property::dimHoverSlot);
    }
    // The slot whose sub-choices (merge or split) are open.
    const std::optional<int>& armed() const { return state.armed; }
    void setArmed(const std::optional<int>& value) { write(state.armed, value, Property::armed); }
    // The sub-choice under the pointer.
    const std::optional<PageMode>& hoveredMode() const { return state.hoveredMode; }
    void setHoveredMode(const std::optional<PageMode>& value) {
        write(state.hoveredMode, value, Property::hoveredMode);
    }
    // Thumbnail of the first accepted file (a QImage, made off the main thread).
    const std::optional<QImage>& thumbnail() const { return state.thumbnail; }
    void setThumbnail(const std::optional<QImage>& value) {
        write(state.thumbnail, value, Property::thumbnail);
    }
    // The disc is briefly scaled up to draw attention.
    bool bump() const { return state.bump; }
    void setBump(bool value) { write(state.bump, value, Property::bump); }
    // The locate glow is running.
    bool locating() const { return state.locating; }
    void setLocating(bool value) { write(state.locating, value, Property::locating); }
    // Locate runs so far; each restarts the glow.
    qint64 locateRun() const { return state.locateRun; }
    void setLocateRun(qint64 value) { write(state.locateRun, value, Property::locateRun); }
    // Pulses of the current locate run, written just before locateRun grows. Plain.
    qint64 locatePulses() const { return state.locatePulses; }
    void setLocatePulses(qint64 value) { state.locatePulses = value; }
    // Where the hint, refusal or notice label sits from the orb centre, y down.
    const QSizeF& hintOffset() const { return state.hintOffset; }
    void setHintOffset(const QSizeF& value) { write(state.hintOffset, value, Property::hintOffset); }
    // The visible area of the orb's screen, relative to the orb centre, y down: the labels keep
    // inside it. Empty for no bound. Plain: written before the hint offset, which redraws.
    const QRectF& labelArea() const { return state.labelArea; }
    void setLabelArea(const QRectF& value) { state.labelArea = value; }
    // The pointer is over the idle disc.
    bool orbHover() const { return state.orbHover; }
    void setOrbHover(bool value) { write(state.orbHover, value, Property::orbHover); }
    // Cropping is armed: a drop or click opens the crop window.
    bool cropHover() const { return state.cropHover; }
    void setCropHover(bool value) { write(state.cropHover, value, Property::cropHover); }
    // The timed notice.
    const std::optional<QString>& notice() const { return state.notice; }
    void setNotice(const std::optional<QString>& value) { write(state.notice, value, Property::notice); }
    // The fix request that goes with the current refusal.
    const std::optional<ImprovementRequest>& request() const { return state.request; }
    void setRequest(const std::optional<ImprovementRequest>& value) {
        write(state.request, value, Property::request);
    }
    // The refusal label shows its request action.
    bool requestShown() const { return state.requestShown; }
    void setRequestShown(bool value) { write(state.requestShown, value, Property::requestShown); }
    // The pointer is over the request action.
    bool requestHover() const { return state.requestHover; }
    void setRequestHover(bool value) { write(state.requestHover, value, Property::requestHover); }
    // The refusal label's frame, relative to the panel centre, y down; written by the view. Plain.
    const QRectF& requestRect() const { return state.requestRect; }
    void setRequestRect(const QRectF& value) { state.requestRect = value; }
    // The notice's action and second line.
    const std::optional<QString>& noticeAction() const { return state.noticeAction; }
    void setNoticeAction(const std::optional<QString>& value) {
        write(state.noticeAction, value, Property::noticeAction);
    }
    const std::optional<QString>& noticeDetail() const { return state.noticeDetail; }
    void setNoticeDetail(const std::optional<QString>& value) {
        write(state.noticeDetail, value, Property::noticeDetail);
    }
    // The pointer is over the notice's action.
    bool noticeHover() const { return state.noticeHover; }
    void setNoticeHover(bool value) { write(state.noticeHover, value, Property::noticeHover); }
    // The notice label's frame, measured like requestRect. Plain.
    const QRectF& noticeRect() const { return state.noticeRect; }
    void setNoticeRect(const QRectF& value) { state.noticeRect = value; }

    // Whether the gesture's files may be cropped: some are images.
    bool canCrop() const;
    // Whether the petal of format offers the merge and split sub-choices: PDF with two or more files.
    bool hasChoices(ImageFormat format) const;
    // One file, and it is a PDF.
    bool onlyOnePdf() const;
    // Outputs of a split: one per image, one per page of each PDF of two or more pages.
    qint64 splitCount() const;
    bool canSplit() const;
    // Merged for PDF unless the one file is a PDF; separate for every other format.
    PageMode defaultMode(ImageFormat format) const;
    // The sub-choice's label in the interface language; the same for every format.
    QString modeLabel(PageMode mode, ImageFormat format) const;
    // The first petal of hoveredSlot's slot; none when nothing is hovered or no petal has it.
    std::optional<Petal> hoveredPetal() const;
    // The hovered petal's format.
    std::optional<ImageFormat> hovered() const;
    // The hovered petal's size limit in bytes, as its slot held it when the ring was laid out.
    std::optional<qint64> hoveredLimit() const;
    // Files are over the orb and a petal may be chosen.
    bool isInteractive() const;
    // The hovered format's tint; else the tint of the job's format while working or done; else
    // warm red when failed or refused; else violet. Always opaque.
    QColor accent() const;

Q_SIGNALS:
    void changed(OrbModel::Property property, const Anim& anim);

private:
    template <class T> void write(T& field, const T& value, Property property) {
        field = value;
        Q_EMIT changed(property, Anim::current());
    }

    // Each value under its accessor's name, held apart so neither needs a prefix.
    struct State {
        OrbPhase phase = OrbPhase::idle();
        bool expanded = false;
        std::vector<Petal> petals;
        double innerRadius = 47;
        double outerRadius = 101;
        std::optional<int> hoveredSlot;
        QSet<int> disabled;
        std::optional<ImageFormat> sourceFormat;
        qint64 fileCount = 0;
        qint64 progress = 0;
        qint64 total = 0;
        bool settling = false;
        qint64 excluded = 0;
        qint64 imageCount = 0;
        qint64 pdfPages = 0;
        bool hasMultiPagePdf = false;
        qint64 splitPages = 0;
        bool excludedPdf = false;
        std::optional<int> dimHoverSlot;
        std::optional<int> armed;
        std::optional<PageMode> hoveredMode;
        std::optional<QImage> thumbnail;
        bool bump = false;
        bool locating = false;
        qint64 locateRun = 0;
        qint64 locatePulses = 1;
        QSizeF hintOffset{0, 123};
        QRectF labelArea;
        bool orbHover = false;
        bool cropHover = false;
        std::optional<QString> notice;
        std::optional<ImprovementRequest> request;
        bool requestShown = false;
        bool requestHover = false;
        QRectF requestRect;
        std::optional<QString> noticeAction;
        std::optional<QString> noticeDetail;
        bool noticeHover = false;
        QRectF noticeRect;
    };
    State state;
};
