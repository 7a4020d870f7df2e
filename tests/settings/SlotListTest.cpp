// The slot list of the real Settings window: opening editors, editing through the editor's own
// controls (typing, an input method, pasting, the size dialog), reordering by dragging rows, and
// what stays the same widget across changes.

#include "SettingsTesting.h"

#include "settings/FixedPopUp.h"
#include "settings/MenuCard.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/SlotBlock.h"
#include "settings/SlotEditor.h"
#include "settings/SlotRow.h"

#include "engine/SaveLocation.h"
#include "engine/Slots.h"
#include "engine/widgets/SizeLimitDialog.h"
#include "platform/UserSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

using SettingsTesting::idsOf;
using SettingsTesting::storedSlots;

namespace {

class ListTest : public ::testing::Test {
protected:
    ScopedDefaults defaults;
    std::vector<Slot> six = SettingsTesting::storeSixSlots();
    SettingsTesting::OwnWindow settings;
    QWidget* window = nullptr;
    SettingsStore* store = nullptr;
    MenuCard* card = nullptr;

    void SetUp() override {
        window = settings.open();
        ASSERT_TRUE(window);
        store = settings->store();
        card = settings->view()->menuCard();
    }

    SlotBlock* block(int position) const { return card->blocks().at(std::size_t(position)); }
    SlotEditor* openEditor(int position) {
        QTest::mouseClick(block(position)->row(), Qt::LeftButton);
        return block(position)->editor();
    }
    QPoint centreInWindow(QWidget* widget) const { return widget->mapTo(window, widget->rect().center()); }
    std::vector<QUuid> shownIds() const {
        std::vector<QUuid> ids;
        for (SlotBlock* shown : card->blocks())
            ids.push_back(shown->id());
        return ids;
    }
    std::vector<QUuid> idsInOrder(std::initializer_list<int> positions) const {
        std::vector<QUuid> ids;
        for (int k : positions)
            ids.push_back(six[std::size_t(k)].id);
        return ids;
    }
    // The slots as the orb reads them when its ring opens.
    static std::vector<Slot> orbSlots() { return Slots::current(); }

    // Presses on a row and drags it; the drag passes over the rows of the given blocks (taken as
    // they stand when the drag gets there) and then drops on the last, or leaves the window.
    // Answers whether each step was taken.
    std::vector<bool> dragRow(int from, const std::vector<int>& over, bool drop) {
        std::vector<bool> taken;
        QWindow* handle = window->windowHandle();
        SlotBlock* dragged = block(from);
        dragged->setDragLoop([&](QDrag& drag) {
            QPoint last;
            for (int position : over) {
                last = centreInWindow(block(position)->row());
                taken.push_back(QWindowSystemInterface::handleDrag(handle, drag.mimeData(), last,
                                                                   drag.supportedActions(), Qt::LeftButton,
                                                                   Qt::NoModifier)
                                    .isAccepted());
                // The list reorders while the drag is under way.
                draggingSeen = store->dragging();
                orderDuringDrag = idsOf(store->slots());
            }
            if (!drop) {
                QWindowSystemInterface::handleDrag(handle, nullptr, QPoint(), drag.supportedActions(),
                                                   Qt::NoButton, Qt::NoModifier);
                return Qt::IgnoreAction;
            }
            const bool dropped =
                QWindowSystemInterface::handleDrop(handle, drag.mimeData(), last, drag.supportedActions(),
                                                   Qt::NoButton, Qt::NoModifier)
                    .isAccepted();
            taken.push_back(dropped);
            return dropped ? Qt::MoveAction : Qt::IgnoreAction;
        });
        SlotRow* row = dragged->row();
        const QPoint start = row->rect().center();
        send(row, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(row, QEvent::MouseMove, start + QPoint(0, 2), Qt::NoButton, Qt::LeftButton);
        send(row, QEvent::MouseMove, start + QPoint(0, 2 + 2 * QApplication::startDragDistance()),
             Qt::NoButton, Qt::LeftButton);
        dragged->setDragLoop({});
        return taken;
    }
    static void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    std::optional<QUuid> draggingSeen;
    std::vector<QUuid> orderDuringDrag;
};

} // namespace

TEST_F(ListTest, rowsSumUpTheirSlotsAndOpenOneEditorAtATime) {
    ASSERT_EQ(card->blocks().size(), 6u);
    EXPECT_EQ(shownIds(), idsOf(six));
    EXPECT_EQ(block(0)->row()->title(), QStringLiteral("JPG"));
    EXPECT_EQ(block(0)->row()->subtitle(), QStringLiteral("JPG · 원본 용량 · 원본 옆"));

    openEditor(1);
    EXPECT_EQ(store->selected(), six[1].id);
    EXPECT_TRUE(block(1)->isOpen() && block(1)->row()->isOpen());
    openEditor(3);
    EXPECT_EQ(store->selected(), six[3].id);
    EXPECT_FALSE(block(1)->isOpen());
    EXPECT_TRUE(block(3)->isOpen());
    openEditor(3);
    EXPECT_EQ(store->selected(), std::nullopt);
    for (SlotBlock* shown : card->blocks())
        EXPECT_FALSE(shown->isOpen());
    // The keyboard opens a row too.
    block(2)->row()->setFocus();
    QTest::keyClick(block(2)->row(), Qt::Key_Space);
    EXPECT_EQ(store->selected(), six[2].id);
}

// Renaming through an input method, changing format and limit: each edit is stored at once and
// is what the orb's ring shows next.
TEST_F(ListTest, editsReachTheStoreAndTheOrb) {
    SlotEditor* editor = openEditor(0);
    ASSERT_TRUE(editor);
    QLineEdit* name = editor->nameField();
    EXPECT_EQ(name->placeholderText(), QStringLiteral("JPG"));
    name->setFocus();
    {
        QInputMethodEvent composing(QStringLiteral("웹"), {});
        QApplication::sendEvent(name, &composing);
    }
    // Nothing is stored while the input method composes.
    EXPECT_EQ(store->slots()[0].name, QString());
    {
        QInputMethodEvent committing;
        committing.setCommitString(QStringLiteral("웹용"));
        QApplication::sendEvent(name, &committing);
    }
    EXPECT_EQ(store->slots()[0].name, QStringLiteral("웹용"));
    EXPECT_EQ(storedSlots()[0].name, QStringLiteral("웹용"));
    EXPECT_EQ(orbSlots()[0].title(), QStringLiteral("웹용"));
    EXPECT_EQ(block(0)->row()->title(), QStringLiteral("웹용"));

    const std::vector<ImageFormat>& rows = store->rows();
    const int png = int(std::find(rows.begin(), rows.end(), ImageFormat::png) - rows.begin());
    ASSERT_TRUE(SettingsTesting::pick(*editor->formatPopUp(), png));
    EXPECT_EQ(storedSlots()[0].format, ImageFormat::png);
    EXPECT_EQ(orbSlots()[0].format, ImageFormat::png);
    EXPECT_EQ(name->placeholderText(), QStringLiteral("PNG"));

    FixedPopUp* size = editor->sizePopUp();
    ASSERT_TRUE(SettingsTesting::pick(*size, 500'000));
    EXPECT_EQ(storedSlots()[0].limit, 500'000);
    EXPECT_EQ(orbSlots()[0].limit, 500'000);
    EXPECT_EQ(block(0)->row()->subtitle(), QStringLiteral("PNG · 500KB · 원본 옆"));
    EXPECT_EQ(size->shownTag(), 500'000);

    FixedPopUp* place = editor->placePopUp();
    ASSERT_TRUE(SettingsTesting::pick(*place, 1));
    EXPECT_EQ(storedSlots()[0].place, SlotPlace::beside());
    // Every other slot is as it was.
    for (int k = 1; k < 6; ++k)
        EXPECT_EQ(storedSlots()[std::size_t(k)], six[std::size_t(k)]);
}

// Pasted and typed names are cleaned; the field shows what was kept, the cursor where it can be.
TEST_F(ListTest, namesAreCleanedWhileTyped) {
    SlotEditor* editor = openEditor(1);
    QLineEdit* name = editor->nameField();
    name->setFocus();
    QApplication::clipboard()->setText(QString(300, QLatin1Char('n')));
    name->paste();
    EXPECT_EQ(name->text(), QString(10, QLatin1Char('n')));
    EXPECT_EQ(name->cursorPosition(), 10);
    EXPECT_EQ(storedSlots()[1].name, QString(10, QLatin1Char('n')));

    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(storedSlots()[1].name, QString());
    EXPECT_EQ(block(1)->row()->title(), QStringLiteral("PNG"));

    // Blanks inside a name stay, and the cursor stays where the user types.
    QTest::keyClicks(name, QStringLiteral("My pics"));
    EXPECT_EQ(storedSlots()[1].name, QStringLiteral("My pics"));
    name->setCursorPosition(2);
    QTest::keyClick(name, Qt::Key_A);
    EXPECT_EQ(name->text(), QStringLiteral("Mya pics"));
    EXPECT_EQ(name->cursorPosition(), 3);
}

// The blocks, the editor and its field are never made anew: changes to the store leave the focus
// and a composition under way as they are.
TEST_F(ListTest, blocksKeepTheirIdentityAcrossChanges) {
    SlotEditor* editor = openEditor(2);
    QLineEdit* name = editor->nameField();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("ab"));
    QInputMethodEvent composing(QStringLiteral("가"), {});
    QApplication::sendEvent(name, &composing);
    std::vector<SlotBlock*> blocks = card->blocks();
    QSignalSpy rewrites(name, &QLineEdit::textChanged);

    store->setFormat(six[0].id, ImageFormat::gif);
    store->setLimit(six[2].id, 1'000'000);
    store->move(six[5].id, six[0].id);
    QTemporaryDir root;
    store->setSaveFolder(root.path());
    QCoreApplication::processEvents();

    EXPECT_EQ(rewrites.count(), 0);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(block(3)->editor(), editor);
    EXPECT_EQ(block(3)->id(), six[2].id);
    std::vector<SlotBlock*> after = card->blocks();
    std::sort(blocks.begin(), blocks.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, blocks);

    QInputMethodEvent committing;
    committing.setCommitString(QStringLiteral("가나"));
    QApplication::sendEvent(name, &committing);
    EXPECT_EQ(storedSlots()[3].name, QStringLiteral("ab가나"));
}

// Dragging the first row down over the second and third reorders the slots live, each step
// stored, whether the drag ends on a row or outside.
TEST_F(ListTest, draggingARowReordersTheSlotsLive) {
    openEditor(4);
    for (bool drop : {true, false}) {
        Slots::save(six);
        settings.renew();
        SetUp();
        if (!drop) openEditor(4);
        const std::vector<bool> taken = dragRow(0, {1, 2}, drop);
        ASSERT_GE(taken.size(), 2u) << drop;
        EXPECT_TRUE(taken[0] && taken[1]) << drop;
        if (drop) {
            EXPECT_TRUE(taken[2]);
        }
        EXPECT_EQ(draggingSeen, six[0].id);
        EXPECT_EQ(orderDuringDrag, idsInOrder({1, 2, 0, 3, 4, 5})) << drop;
        // Starting a drag closed the editor.
        EXPECT_EQ(store->selected(), std::nullopt);
        EXPECT_EQ(store->dragging(), std::nullopt) << drop;
        EXPECT_EQ(idsOf(storedSlots()), idsInOrder({1, 2, 0, 3, 4, 5})) << drop;
        EXPECT_EQ(shownIds(), idsInOrder({1, 2, 0, 3, 4, 5})) << drop;
        EXPECT_EQ(idsOf(orbSlots()), idsInOrder({1, 2, 0, 3, 4, 5})) << drop;
    }
}

// Drags that are not a row of this window never reorder, not even while a row drag is recorded
// as running, and their text is never read.
TEST_F(ListTest, foreignDragsAreRefused) {
    QWindow* handle = window->windowHandle();
    QMimeData foreign;
    foreign.setText(six[0].id.toString(QUuid::WithoutBraces).toUpper());
    for (bool staleDrag : {false, true}) {
        if (staleDrag) store->setDragging(six[0].id);
        const QPoint over = centreInWindow(block(3)->row());
        EXPECT_FALSE(QWindowSystemInterface::handleDrag(handle, &foreign, over,
                                                        Qt::CopyAction | Qt::MoveAction, Qt::LeftButton,
                                                        Qt::NoModifier)
                         .isAccepted());
        EXPECT_FALSE(QWindowSystemInterface::handleDrop(handle, &foreign, over,
                                                        Qt::CopyAction | Qt::MoveAction, Qt::NoButton,
                                                        Qt::NoModifier)
                         .isAccepted());
        EXPECT_EQ(idsOf(store->slots()), idsOf(six));
        EXPECT_EQ(idsOf(storedSlots()), idsOf(six));
    }
}

// Custom…: a size that does not parse or lies out of range is asked again; Cancel keeps the limit
// shown and stored; an accepted size is stored and offered in the menu.
TEST_F(ListTest, customSizesGoThroughTheSizeDialog) {
    store->setLimit(six[0].id, 1'000'000);
    SlotEditor* editor = openEditor(0);
    FixedPopUp* size = editor->sizePopUp();
    const auto dialog = [&]() -> SizeLimitDialog* {
        SizeLimitDialog* shown = nullptr;
        (void)QTest::qWaitFor([&] {
            shown = window->findChild<SizeLimitDialog*>();
            return shown && shown->isVisible();
        });
        return shown;
    };
    ASSERT_TRUE(SettingsTesting::pick(*size, SettingsStore::custom));
    EXPECT_EQ(size->shownTag(), 1'000'000);
    SizeLimitDialog* asked = dialog();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->windowModality(), Qt::WindowModal);
    int beeps = 0;
    for (const char* typed : {"10,000 KB", "-5", "5 KB", "300 MB"}) {
        asked->field()->setText(QString::fromUtf8(typed));
        QTest::mouseClick(asked->okButton(), Qt::LeftButton);
        EXPECT_EQ(asked->beeps(), ++beeps) << typed;
        EXPECT_TRUE(asked->isVisible()) << typed;
    }
    QPointer<SizeLimitDialog> cancelled(asked);
    QTest::mouseClick(asked->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.isNull(); }));
    EXPECT_EQ(storedSlots()[0].limit, 1'000'000);
    EXPECT_EQ(size->shownTag(), 1'000'000);

    ASSERT_TRUE(SettingsTesting::pick(*size, SettingsStore::custom));
    asked = dialog();
    ASSERT_TRUE(asked);
    asked->field()->setText(QStringLiteral("750 KB"));
    QTest::mouseClick(asked->okButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedSlots()[0].limit == 750'000; }));
    EXPECT_EQ(size->shownTag(), 750'000);
    EXPECT_EQ(size->currentText(), QStringLiteral("750KB 이하"));
}

// Choose Folder…: a sheet on the window labelled Choose; a chosen folder becomes the slot's place,
// a cancelled one changes nothing; a folder deleted while the window shows it is named as gone.
TEST_F(ListTest, aSlotsOwnFolderIsChosenAndMayGo) {
    QTemporaryDir root;
    const QString mine = root.path() + QStringLiteral("/<i>Mine &lt;");
    QDir().mkpath(mine);
    SlotEditor* editor = openEditor(0);
    FixedPopUp* place = editor->placePopUp();

    ASSERT_TRUE(SettingsTesting::pick(*place, SettingsStore::custom));
    QFileDialog* chooser = SettingsTesting::shownChooser(*window);
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->labelText(QFileDialog::Accept), QStringLiteral("선택"));
    EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
    ASSERT_TRUE(SettingsTesting::cancelChooser(*chooser));
    EXPECT_EQ(storedSlots()[0].place, SlotPlace::shared());
    EXPECT_EQ(place->shownTag(), 0);

    ASSERT_TRUE(SettingsTesting::pick(*place, SettingsStore::custom));
    chooser = SettingsTesting::shownChooser(*window);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(SettingsTesting::chooseFolder(*chooser, mine));
    ASSERT_EQ(storedSlots()[0].place.kind, SlotPlace::Kind::folder);
    EXPECT_EQ(SaveLocation::path(storedSlots()[0].place.bookmark), QFileInfo(mine).canonicalFilePath());
    EXPECT_EQ(block(0)->row()->subtitle(), QStringLiteral("JPG · 원본 용량 · <i>Mine &lt;"));
    EXPECT_EQ(place->currentText(), QStringLiteral("<i>Mine &lt;"));

    QDir(mine).removeRecursively();
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activation);
    EXPECT_EQ(block(0)->row()->subtitle(), QStringLiteral("JPG · 원본 용량 · 찾을 수 없는 폴더"));
    EXPECT_EQ(place->currentText(), QStringLiteral("찾을 수 없는 폴더"));
    // Still the slot's place: its outputs go next to the originals until it comes back.
    EXPECT_EQ(storedSlots()[0].place.kind, SlotPlace::Kind::folder);
}
