#pragma once
// Everything the orb shows, in one observable object: the phase, the petals and radii, what the
// pointer is over, the current files, the running job, the locate glow, and the refusal and
// notice labels. The orb controller writes it; the views draw from it; main thread only.
//
// Writing a published property reports changed(property, anim) on every write, also when the
// value is the same: observers redraw on each report, and anim is the animation the write was
// made under (Anim::current(), set by an AnimScope), so a view animates or jumps as the write did.
// The plain properties (locatePulses, requestRect, noticeRect) report nothing; a view picks them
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
        hasMultiPagePDF,
        splitPages,
        excludedPDF,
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
    const OrbPhase& phase() const { return m_phase; }
    void setPhase(const OrbPhase& value) { write(m_phase, value, Property::phase); }
    // The ring of petals is open.
    bool expanded() const { return m_expanded; }
    void setExpanded(bool value) { write(m_expanded, value, Property::expanded); }
    // The petals of the current ring, one per slot.
    const std::vector<Petal>& petals() const { return m_petals; }
    void setPetals(const std::vector<Petal>& value) { write(m_petals, value, Property::petals); }
    // Radii of the current layout.
    double innerRadius() const { return m_innerRadius; }
    void setInnerRadius(double value) { write(m_innerRadius, value, Property::innerRadius); }
    double outerRadius() const { return m_outerRadius; }
    void setOuterRadius(double value) { write(m_outerRadius, value, Property::outerRadius); }
    // The slot of the enabled petal under the pointer.
    const std::optional<int>& hoveredSlot() const { return m_hoveredSlot; }
    void setHoveredSlot(const std::optional<int>& value) {
        write(m_hoveredSlot, value, Property::hoveredSlot);
    }
    // Slots whose petals would only copy the current files unchanged: drawn dimmed, never chosen.
    const QSet<int>& disabled() const { return m_disabled; }
    void setDisabled(const QSet<int>& value) { write(m_disabled, value, Property::disabled); }
    // The one format all accepted files share; none when they differ or one has none.
    const std::optional<ImageFormat>& sourceFormat() const { return m_sourceFormat; }
    void setSourceFormat(const std::optional<ImageFormat>& value) {
        write(m_sourceFormat, value, Property::sourceFormat);
    }
    // Accepted files of the gesture.
    qint64 fileCount() const { return m_fileCount; }
    void setFileCount(qint64 value) { write(m_fileCount, value, Property::fileCount); }
    // Work items finished in the running job, and its work items.
    qint64 progress() const { return m_progress; }
    void setProgress(qint64 value) { write(m_progress, value, Property::progress); }
    qint64 total() const { return m_total; }
    void setTotal(qint64 value) { write(m_total, value, Property::total); }
    // The first moments of a job, while the disc shows no progress.
    bool settling() const { return m_settling; }
    void setSettling(bool value) { write(m_settling, value, Property::settling); }
    // Files of the gesture left out as unusable.
    qint64 excluded() const { return m_excluded; }
    void setExcluded(qint64 value) { write(m_excluded, value, Property::excluded); }
    // Accepted files that are images (not PDF).
    qint64 imageCount() const { return m_imageCount; }
    void setImageCount(qint64 value) { write(m_imageCount, value, Property::imageCount); }
    // Pages of the accepted PDFs.
    qint64 pdfPages() const { return m_pdfPages; }
    void setPdfPages(qint64 value) { write(m_pdfPages, value, Property::pdfPages); }
    // An accepted PDF has two or more pages.
    bool hasMultiPagePDF() const { return m_hasMultiPagePDF; }
    void setHasMultiPagePDF(bool value) { write(m_hasMultiPagePDF, value, Property::hasMultiPagePDF); }
    // Pages of the accepted PDFs that have two or more.
    qint64 splitPages() const { return m_splitPages; }
    void setSplitPages(qint64 value) { write(m_splitPages, value, Property::splitPages); }
    // The left-out files include a PDF.
    bool excludedPDF() const { return m_excludedPDF; }
    void setExcludedPDF(bool value) { write(m_excludedPDF, value, Property::excludedPDF); }
    // The slot of a disabled petal under the pointer.
    const std::optional<int>& dimHoverSlot() const { return m_dimHoverSlot; }
    void setDimHoverSlot(const std::optional<int>& value) {
        write(m_dimHoverSlot, value, Property::dimHoverSlot);
    }
    // The slot whose sub-choices (merge or split) are open.
    const std::optional<int>& armed() const { return m_armed; }
    void setArmed(const std::optional<int>& value) { write(m_armed, value, Property::armed); }
    // The sub-choice under the pointer.
    const std::optional<PageMode>& hoveredMode() const { return m_hoveredMode; }
    void setHoveredMode(const std::optional<PageMode>& value) {
        write(m_hoveredMode, value, Property::hoveredMode);
    }
    // Thumbnail of the first accepted file (a QImage, made off the main thread).
    const std::optional<QImage>& thumbnail() const { return m_thumbnail; }
    void setThumbnail(const std::optional<QImage>& value) { write(m_thumbnail, value, Property::thumbnail); }
    // The disc is briefly scaled up to draw attention.
    bool bump() const { return m_bump; }
    void setBump(bool value) { write(m_bump, value, Property::bump); }
    // The locate glow is running.
    bool locating() const { return m_locating; }
    void setLocating(bool value) { write(m_locating, value, Property::locating); }
    // Locate runs so far; each restarts the glow.
    qint64 locateRun() const { return m_locateRun; }
    void setLocateRun(qint64 value) { write(m_locateRun, value, Property::locateRun); }
    // Pulses of the current locate run, written just before locateRun grows. Plain.
    qint64 locatePulses() const { return m_locatePulses; }
    void setLocatePulses(qint64 value) { m_locatePulses = value; }
    // Where the hint, refusal or notice label sits from the orb centre, y down.
    const QSizeF& hintOffset() const { return m_hintOffset; }
    void setHintOffset(const QSizeF& value) { write(m_hintOffset, value, Property::hintOffset); }
    // The pointer is over the idle disc.
    bool orbHover() const { return m_orbHover; }
    void setOrbHover(bool value) { write(m_orbHover, value, Property::orbHover); }
    // Cropping is armed: a drop or click opens the crop window.
    bool cropHover() const { return m_cropHover; }
    void setCropHover(bool value) { write(m_cropHover, value, Property::cropHover); }
    // The timed notice.
    const std::optional<QString>& notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& value) { write(m_notice, value, Property::notice); }
    // The fix request that goes with the current refusal.
    const std::optional<ImprovementRequest>& request() const { return m_request; }
    void setRequest(const std::optional<ImprovementRequest>& value) {
        write(m_request, value, Property::request);
    }
    // The refusal label shows its request action.
    bool requestShown() const { return m_requestShown; }
    void setRequestShown(bool value) { write(m_requestShown, value, Property::requestShown); }
    // The pointer is over the request action.
    bool requestHover() const { return m_requestHover; }
    void setRequestHover(bool value) { write(m_requestHover, value, Property::requestHover); }
    // The refusal label's frame, relative to the panel centre, y down; written by the view. Plain.
    const QRectF& requestRect() const { return m_requestRect; }
    void setRequestRect(const QRectF& value) { m_requestRect = value; }
    // The notice's action and second line.
    const std::optional<QString>& noticeAction() const { return m_noticeAction; }
    void setNoticeAction(const std::optional<QString>& value) {
        write(m_noticeAction, value, Property::noticeAction);
    }
    const std::optional<QString>& noticeDetail() const { return m_noticeDetail; }
    void setNoticeDetail(const std::optional<QString>& value) {
        write(m_noticeDetail, value, Property::noticeDetail);
    }
    // The pointer is over the notice's action.
    bool noticeHover() const { return m_noticeHover; }
    void setNoticeHover(bool value) { write(m_noticeHover, value, Property::noticeHover); }
    // The notice label's frame, measured like requestRect. Plain.
    const QRectF& noticeRect() const { return m_noticeRect; }
    void setNoticeRect(const QRectF& value) { m_noticeRect = value; }

    // Whether the gesture's files may be cropped: some are images.
    bool canCrop() const;
    // Whether the petal of format offers the merge and split sub-choices: PDF with two or more files.
    bool hasChoices(ImageFormat format) const;
    // One file, and it is a PDF.
    bool onlyOnePDF() const;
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

    OrbPhase m_phase = OrbPhase::idle();
    bool m_expanded = false;
    std::vector<Petal> m_petals;
    double m_innerRadius = 47;
    double m_outerRadius = 101;
    std::optional<int> m_hoveredSlot;
    QSet<int> m_disabled;
    std::optional<ImageFormat> m_sourceFormat;
    qint64 m_fileCount = 0;
    qint64 m_progress = 0;
    qint64 m_total = 0;
    bool m_settling = false;
    qint64 m_excluded = 0;
    qint64 m_imageCount = 0;
    qint64 m_pdfPages = 0;
    bool m_hasMultiPagePDF = false;
    qint64 m_splitPages = 0;
    bool m_excludedPDF = false;
    std::optional<int> m_dimHoverSlot;
    std::optional<int> m_armed;
    std::optional<PageMode> m_hoveredMode;
    std::optional<QImage> m_thumbnail;
    bool m_bump = false;
    bool m_locating = false;
    qint64 m_locateRun = 0;
    qint64 m_locatePulses = 1;
    QSizeF m_hintOffset{0, 123};
    bool m_orbHover = false;
    bool m_cropHover = false;
    std::optional<QString> m_notice;
    std::optional<ImprovementRequest> m_request;
    bool m_requestShown = false;
    bool m_requestHover = false;
    QRectF m_requestRect;
    std::optional<QString> m_noticeAction;
    std::optional<QString> m_noticeDetail;
    bool m_noticeHover = false;
    QRectF m_noticeRect;
};
