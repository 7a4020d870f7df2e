#pragma once
// The state of one crop window and its editing rules: the images, the one shown, one crop
// rectangle per image (unit coordinates of the upright image, y down), the aspect choice, the
// typed output size applied after a pause, the output format and size limit, the preview of the
// shown image, and which images a save would change. It starts from the choices the last window
// kept (CropChoices); the frame's geometry is CropGeometry's and the writing CropSave's.
// Views observe it through changed(); it knows none of them and opens no dialog: a limit wanted,
// a save refused or finished go out as signals.

#include "CropGeometry.h"
#include "CropRatio.h"
#include "engine/ImageFormat.h"
#include "engine/JobMessage.h"
#include "platform/MainTask.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CropSession : public QObject, public std::enable_shared_from_this<CropSession> {
    Q_OBJECT
public:
    struct Item {
        QString path;
        // Upright pixel size, both sides above 0.
        QSizeF size;
    };

    using DragMode = CropGeometry::DragMode;

    struct Target {
        std::optional<int> width;
        std::optional<int> height;
    };

    // The long side of previews, in pixels.
    static constexpr int previewPixels = 1600;
    // The pause after the last keystroke before a typed size is applied.
    static constexpr std::chrono::milliseconds sizeDelay{450};
    // The size menu's entry that asks for a limit; never a limit itself.
    static constexpr qint64 customLimit = -1;

    // items must not be empty.
    explicit CropSession(std::vector<Item> items, QObject* parent = nullptr);
    // The same, owned by a shared pointer that lets go of it on its own thread, so a save running
    // in the background keeps it until the save has finished.
    static std::shared_ptr<CropSession> create(std::vector<Item> items);
    ~CropSession() override;

    const std::vector<Item>& items() const { return list; }
    int index() const { return shown; }
    CropRatio ratio() const { return aspect; }
    const std::vector<QRectF>& rects() const { return frames; }
    // Null while loading or when the image cannot be read.
    const QImage& preview() const { return picture; }
    bool saving() const { return busy; }
    const QString& widthText() const { return typedWidth; }
    const QString& heightText() const { return typedHeight; }
    void setWidthText(const QString& text);
    void setHeightText(const QString& text);
    std::optional<ImageFormat> format() const { return chosenFormat; }
    std::optional<qint64> limit() const { return chosenLimit; }
    const std::optional<DragMode>& dragMode() const { return drag; }
    bool isSizePending() const { return !sizeTask.isEmpty(); }

    const Item& current() const { return list[size_t(shown)]; }
    QRectF rect() const { return frames[size_t(shown)]; }
    // The typed numbers; both none unless the ratio is custom.
    Target target() const;
    // The ratio the rectangles keep: the typed width over height, else the choice's own.
    std::optional<double> lockedRatio() const;
    // The output size of the shown image.
    QSize resultSize() const;
    // Whether the output of any image that a save would write lies over the engine's pixel limit.
    bool isOversized() const;
    ImageFormat outputFormat() const;
    bool isChanged(int item) const;
    int changedCount() const;

    void setRatio(CropRatio ratio);
    void setFormat(std::optional<ImageFormat> format);
    void setLimit(std::optional<qint64> limit);
    // Asks for a limit: emits limitRequested, to be answered with answerLimit().
    void askLimit();
    // Takes the limit given; none (Cancel) changes nothing, but observers hear of it all the same,
    // so the size menu shows the session's choice again.
    void answerLimit(std::optional<qint64> limit);
    // Shows the image delta places on, when there is one there.
    void step(int delta);
    // A drag on the shown image from start to location, in points of the shown size.
    void dragChanged(QPointF start, QPointF location, QSizeF shown);
    void dragEnded();
    // Restarts the pause before the typed size is applied.
    void sizeEdited();
    // Stores and applies the typed size now.
    void applySize();

    // Writes every changed image in the background, then finishes; refuses when there is nothing
    // to save, an output would be too large or a save is running.
    void save();
    // Ends a save: saving no more, then saveFinished.
    void finish(const QStringList& outputs, const std::vector<JobMessage>& messages);

    // The output formats on offer: the default menu, then the rest, without PDF, writable only.
    static const std::vector<ImageFormat>& formats();
    // The upright pixel size of an image file; none for anything that is not a readable image.
    static std::optional<QSizeF> orientedSize(const QString& path);

Q_SIGNALS:
    // Any field the views show changed.
    void changed();
    // Another image shows; name is its file name.
    void currentChanged(const QString& name);
    // A size limit is wanted for the output format, starting from the limit chosen now.
    void limitRequested(ImageFormat format, std::optional<qint64> limit);
    // A save was asked for while there is nothing to save, an output is too large or a save runs.
    void saveRefused();
    // A save ended: the files it wrote, and its failures and size warnings.
    void saveFinished(const QStringList& outputs, const std::vector<JobMessage>& messages);

private:
    void setIndex(int index);
    void loadPreview();
    void refit(double ratio);
    // The output size of an item for its rectangle and the typed size.
    QSize outputSizeOf(size_t item) const;
    std::optional<QString> destination() const;

    std::vector<Item> list;
    std::vector<qint64> fileSizes;
    int shown = 0;
    CropRatio aspect = CropRatio::free;
    std::vector<QRectF> frames;
    QImage picture;
    bool busy = false;
    QString typedWidth;
    QString typedHeight;
    std::optional<ImageFormat> chosenFormat;
    std::optional<qint64> chosenLimit;
    QHash<int, QImage> cache;
    std::optional<DragMode> drag;
    QRectF dragStart;
    MainTask sizeTask;
};
