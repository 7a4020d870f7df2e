// The Settings window: made once and kept, sized to its content with the top edge in place, and
// pictures of it in both appearances and languages.

#include "SettingsTesting.h"

#include "settings/FixedPopUp.h"
#include "settings/MenuCard.h"
#include "settings/SaveCard.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/SlotBlock.h"
#include "settings/SlotEditor.h"
#include "settings/SlotRow.h"

#include "engine/SaveLocation.h"
#include "engine/Slots.h"
#include "orb/Theme.h"
#include "platform/desktop/Accessibility.h"

#include "ScopedScheme.h"
#include "TestSupport.h"
#include "WheelTurn.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

class WindowTest : public ::testing::Test {
protected:
    ScopedDefaults defaults;
    std::vector<Slot> six = SettingsTesting::storeSixSlots();
    SettingsTesting::OwnWindow settings;

    QWidget* open() { return settings.open(); }
};

} // namespace

TEST_F(WindowTest, oneWindowServesEveryOpening) {
    QWidget* window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kelvara 설정"));
    EXPECT_EQ(window->width(), 380);
    // The content decides the height: the title, six rows and the paddings.
    const qreal content = settings->view()->contentHeight();
    EXPECT_GE(content, 18 + 6 * SlotRow::height + 22);
    EXPECT_EQ(window->height(), int(std::ceil(content)));
    EXPECT_EQ(settings->current(), window);
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 4);

    SettingsStore* store = settings->store();
    store->setSelected(store->slots()[2].id);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->height() == int(std::ceil(settings->view()->contentHeight())); }));
    window->move(window->pos() + QPoint(30, -20));
    const QPoint placed = window->pos();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings->current(), nullptr);

    ASSERT_EQ(open(), window);
    EXPECT_EQ(settings->store(), store);
    EXPECT_EQ(window->pos(), placed);
    EXPECT_TRUE(settings->view()->menuCard()->block(store->slots()[2].id)->isOpen());
    EXPECT_EQ(settings->current(), window);
}

// Each owner has a window of its own, which goes with its owner.
TEST_F(WindowTest, theWindowGoesWithItsOwner) {
    QWidget* window = open();
    ASSERT_TRUE(window);
    QPointer<QWidget> other;
    QPointer<SettingsStore> store;
    {
        SettingsWindow second;
        second.show();
        other = second.window();
        store = second.store();
        ASSERT_TRUE(other && store);
        EXPECT_NE(other, window);
        EXPECT_NE(store, settings->store());
    }
    EXPECT_TRUE(other.isNull());
    EXPECT_TRUE(store.isNull());
    EXPECT_EQ(settings->current(), window);
}

// An editor opening or closing resizes the window to the content's new height.
TEST_F(WindowTest, theHeightFollowsTheContent) {
    QWidget* window = open();
    ASSERT_TRUE(window);
    const int closed = window->height();
    SettingsStore* store = settings->store();
    store->setSelected(store->slots()[0].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == closed + 4 * SlotEditor::rowHeight; }))
        << window->height() << " " << closed;
    store->setSelected(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->height() == closed; }));
}

TEST_F(WindowTest, fitRoundsUpIgnoresSmallChangesAndKeepsTheTopEdge) {
    QWidget* window = open();
    ASSERT_TRUE(window);
    settings->fit(612.3);
    EXPECT_EQ(window->height(), 613);
    EXPECT_EQ(settings->latest(), 612.3);
    settings->fit(600);
    settings->fit(600.4);
    EXPECT_EQ(window->height(), 600);
    settings->fit(0);
    settings->fit(-3);
    EXPECT_EQ(window->height(), 600);
    EXPECT_EQ(settings->latest(), 600.4);

    // Animated while the window shows, the top edge staying where it was while the screen has room.
    Accessibility::instance().forceReduceMotion(false);
    window->move(window->pos().x(), window->screen()->availableGeometry().top() + 20);
    const int top = window->geometry().top();
    settings->fit(700);
    EXPECT_EQ(window->height(), 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 700; }));
    EXPECT_EQ(window->geometry().top(), top);

    // At once while hidden.
    window->hide();
    settings->fit(650);
    EXPECT_EQ(window->height(), 650);
}

// The window stays inside the visible area of its screen: it moves up as far as it grows past the
// bottom, and where even the whole screen is too low for the content, the content scrolls, also
// under the wheel over a pop-up.
TEST_F(WindowTest, theWindowStaysInsideTheScreen) {
    QWidget* window = open();
    ASSERT_TRUE(window);
    const QRect visible = window->screen()->availableGeometry();
    const auto content = [&] { return int(std::ceil(settings->view()->contentHeight())); };
    const auto inside = [&] { return visible.contains(window->frameGeometry()); };
    auto* scroller = window->findChild<QScrollArea*>();
    ASSERT_TRUE(scroller);

    // Low on the screen, an editor opens: the window moves up just enough to show it all.
    window->move(window->pos().x(), visible.bottom() - window->frameGeometry().height() - 10);
    SettingsStore* store = settings->store();
    store->setSelected(store->slots()[0].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == content(); }));
    EXPECT_TRUE(inside()) << ::testing::PrintToString(window->frameGeometry());
    EXPECT_EQ(window->frameGeometry().bottom(), visible.bottom());
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);

    // Taller than the screen: the window fills its height and the content scrolls the rest.
    const int tall = visible.height() + 300;
    settings->fit(tall);
    EXPECT_TRUE(inside()) << ::testing::PrintToString(window->frameGeometry());
    EXPECT_EQ(window->frameGeometry().top(), visible.top());
    EXPECT_EQ(window->frameGeometry().bottom(), visible.bottom());
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), tall - window->height());
    // The wheel over a pop-up scrolls the window and picks nothing.
    auto* format = settings->view()->findChild<FixedPopUp*>();
    ASSERT_TRUE(format);
    QSignalSpy picks(format, &FixedPopUp::picked);
    const std::vector<Slot> before = store->slots();
    turnWheel(*format, -2);
    EXPECT_GT(scroller->verticalScrollBar()->value(), 0);
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(store->slots(), before);

    // Animated growth moves the window as it grows.
    Accessibility::instance().forceReduceMotion(false);
    settings->fit(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 300; }));
    window->move(window->pos().x(), visible.bottom() - 320);
    settings->fit(500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 500; }));
    EXPECT_TRUE(inside()) << ::testing::PrintToString(window->frameGeometry());
    EXPECT_EQ(window->frameGeometry().bottom(), visible.bottom());
}

// Every pop-up shows the whole of each of its titles in every language, for every format's
// sizes; only a folder's own name may be shortened, and it never widens its pop-up.
TEST_F(WindowTest, everyPopUpShowsItsWholeTitles) {
    QTemporaryDir root;
    const QString gone = root.path() + QStringLiteral("/Gone");
    const QString longName =
        root.path() + QStringLiteral("/A folder with a name far too long for any pop-up");
    QDir().mkpath(gone);
    QDir().mkpath(longName);
    std::vector<Slot> slots = six;
    slots[0].place = SlotPlace::folder(*SaveLocation::makeBookmark(gone));
    slots[1].place = SlotPlace::folder(*SaveLocation::makeBookmark(longName));
    Slots::save(slots);
    ASSERT_TRUE(SaveLocation::set(longName));
    QDir(gone).removeRecursively();

    settings.inEachLanguage([&](Lang, QWidget&) {
        SettingsStore* store = settings->store();
        for (const int open : {0, 1}) {
            const QUuid id = store->slots()[size_t(open)].id;
            store->setSelected(id);
            for (ImageFormat format : store->rows()) {
                store->setFormat(id, format);
                QCoreApplication::processEvents();
                for (FixedPopUp* popUp : settings->view()->findChildren<FixedPopUp*>()) {
                    if (!popUp->isVisible()) continue;
                    for (const FixedPopUp::Item& item : popUp->items()) {
                        if (item.isSeparator) continue;
                        const qreal text = QFontMetricsF(popUp->font()).horizontalAdvance(item.title);
                        if (item.isName)
                            EXPECT_GE(popUp->width(), 140);
                        else
                            EXPECT_GE(popUp->textRoom(), text)
                                << item.title.toStdString() << " in " << popUp->width() << " wide";
                    }
                }
            }
        }
        // A long folder name is shortened in a pop-up of the usual width.
        FixedPopUp* saveTo = settings->view()->saveCard()->popUp();
        ASSERT_TRUE(saveTo->shownTag());
        EXPECT_LT(saveTo->textRoom(), QFontMetricsF(saveTo->font()).horizontalAdvance(saveTo->currentText()));
    });
}

TEST_F(WindowTest, theHostIsAlwaysTallerThanTheContent) {
    ASSERT_TRUE(open());
    QWidget* host = settings->host();
    EXPECT_EQ(host->height(), 1400);
    settings->fit(1400);
    EXPECT_EQ(host->height(), 1400);
    settings->fit(1500);
    EXPECT_EQ(host->height(), 1900);
    settings->fit(700);
    EXPECT_EQ(host->height(), 1900);
    EXPECT_EQ(host->width(), 380);
}

TEST_F(WindowTest, aHeightGivenBeforeTheWindowIsKept) {
    settings->fit(-1);
    EXPECT_EQ(settings->window(), nullptr);
    settings->fit(640);
    EXPECT_EQ(settings->latest(), 640);
    EXPECT_EQ(settings->window(), nullptr);
}

// Pictures of the window in both appearances and languages, with an editor open, written to
// <build>/settings-window.
TEST_F(WindowTest, pictures) {
    const QString pictures = QStringLiteral(KELVARA_SETTINGS_PICTURES_DIR);
    QDir().mkpath(pictures);
    QTemporaryDir root;
    QDir().mkpath(root.path() + QStringLiteral("/Exports"));
    SaveLocation::set(root.path() + QStringLiteral("/Exports"));
    std::vector<Slot> slots = six;
    slots[0].name = QStringLiteral("웹용");
    slots[0].limit = 500'000;
    slots[1].place = SlotPlace::beside();
    slots[5].limit = 3'000'000;
    Slots::save(slots);

    settings.inEachLanguage([&](Lang lang, QWidget& window) {
        SettingsStore* store = settings->store();
        for (const bool editing : {false, true}) {
            store->setSelected(editing ? std::optional<QUuid>(store->slots()[0].id) : std::nullopt);
            for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                ScopedScheme forced(scheme);
                QCoreApplication::processEvents();
                const int content = int(std::ceil(settings->view()->contentHeight()));
                ASSERT_EQ(window.height(), content);
                QImage picture(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
                picture.setDevicePixelRatio(2);
                picture.fill(Qt::transparent);
                window.render(&picture);
                const QString name =
                    QStringLiteral("settings-%1%2-%3.png")
                        .arg(lang == Lang::ko   ? "ko"
                             : lang == Lang::en ? "en"
                                                : "ja",
                             editing ? "-editor" : "", scheme == ColorScheme::dark ? "dark" : "light");
                ASSERT_TRUE(picture.save(pictures + QLatin1Char('/') + name));
                // The window's own background, not a transparent or black picture.
                EXPECT_EQ(picture.pixel(4, 4), Win::veil.resolve(scheme).rgba());
            }
        }
    });
}
