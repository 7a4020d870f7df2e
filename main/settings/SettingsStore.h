#pragma once
// The store behind the Settings window: a working copy of the six slots, which slot's editor is
// open and which slot is being dragged, the default save folder and the merge-order switch, with
// one operation for every change the window makes. Every change is stored at once; changed() is
// emitted once per operation. Slots are found by id; an id that matches no slot changes nothing.
// It opens no dialog: it asks for a size limit or a folder with a signal, and whoever runs the
// dialog hands the answer back.

#include "engine/ImageFormat.h"
#include "engine/Slot.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The tag of pop-up items that stand for no value but open a dialog or a folder chooser.
    static constexpr qint64 custom = -1;

    // Loads the slots, the save folder and the switch as stored now.
    explicit SettingsStore(QObject* parent = nullptr);

    const std::vector<Slot>& slots() const { return list; }
    // The slot with the id; none when there is none.
    const Slot* slot(const QUuid& id) const;
    // The slot whose editor is open; none when every row is closed.
    const std::optional<QUuid>& selected() const { return open; }
    void setSelected(const std::optional<QUuid>& id);
    // The slot being dragged in the slot list.
    const std::optional<QUuid>& dragging() const { return dragged; }
    void setDragging(const std::optional<QUuid>& id);
    // The default save folder's bookmark; none: outputs go next to the originals.
    const std::optional<QByteArray>& saveFolder() const { return folder; }
    bool asksOrder() const { return asks; }
    // The formats a slot can be given, in menu order: the default menu, then the other formats,
    // only those this system can write.
    const std::vector<ImageFormat>& rows() const { return formats; }
    static std::vector<ImageFormat> formatRows();

    void setFormat(const QUuid& id, ImageFormat format);
    // Stores the name as cleaned for a slot.
    void setName(const QUuid& id, const QString& name);
    void setLimit(const QUuid& id, std::optional<qint64> limit);
    void setPlace(const QUuid& id, const SlotPlace& place);
    // Puts the dragged slot where the target stands; the slots between shift toward the old place.
    void move(const QUuid& dragged, const QUuid& target);
    void setAsksOrder(bool value);
    // Stores the folder as the default save folder, or removes it for none. A folder that cannot
    // be stored keeps the previous one.
    void setSaveFolder(const std::optional<QString>& path);

    // Asks for a size limit for the slot with the id: emits limitRequested, to be answered with
    // answerLimit().
    void askLimit(const QUuid& id);
    // Stores the limit given for the slot; none (Cancel) changes nothing, but observers hear of it
    // all the same, so the size pop-up shows the stored limit again.
    void answerLimit(const QUuid& id, std::optional<qint64> limit);
    // Asks for a folder: for the place of the slot with the id, or for the default save folder
    // without one. Emits folderRequested, to be answered with answerFolder().
    void askFolder(const std::optional<QUuid>& slot);
    // Makes the chosen folder what it was asked for; none (Cancel) changes nothing, but observers
    // hear of it all the same, so the pop-up shows the stored choice again. A folder that cannot
    // be stored keeps the previous choice.
    void answerFolder(const std::optional<QUuid>& slot, const std::optional<QString>& path);

    // A typed size limit in bytes ("1.5MB", "300 KB", "2"), or none.
    static std::optional<qint64> bytes(const QString& text);

Q_SIGNALS:
    void changed();
    // A size limit is wanted for the slot, whose format and limit the dialog starts from.
    void limitRequested(const QUuid& slot, ImageFormat format, std::optional<qint64> limit);
    // A folder is wanted: for the slot's place, or for the default save folder without an id.
    void folderRequested(const std::optional<QUuid>& slot);

private:
    // Changes the slot with the id, then stores the slots and tells observers; nothing for an
    // unknown id.
    void edit(const QUuid& id, const std::function<void(Slot&)>& change);
    void save();
    // The slot's position in the list; the list's size for an id that matches no slot.
    std::size_t indexOf(const QUuid& id) const;

    std::vector<Slot> list;
    std::optional<QUuid> open;
    std::optional<QUuid> dragged;
    std::optional<QByteArray> folder;
    bool asks = true;
    std::vector<ImageFormat> formats;
};
