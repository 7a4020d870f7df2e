// The cards under the menu: the version note and the date of the last check, the switches and
// what they store, the Save card's pop-up, the Updates card following the updater, and pictures
// of the whole window with the version row in each of its states.

#include "SettingsTesting.h"

#include "settings/CheckedFormat.h"
#include "settings/FixedPopUp.h"
#include "settings/PdfCard.h"
#include "settings/SaveCard.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/SwitchButton.h"
#include "settings/SwitchRow.h"
#include "settings/ThemedLabel.h"
#include "settings/UpdatesCard.h"
#include "settings/VersionRow.h"

#include "engine/SaveLocation.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"
#include "platform/UserSettings.h"

#include "ScopedScheme.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using SettingsTesting::FakeUpdater;

namespace {

// CheckedFormat::format() takes no current time, so the relative cases have to be built from the
// real date.
const QDate today = QDate::currentDate();
const QTime nineFortyOne(9, 41);

// The default locale for the lifetime of this object: the one dates are written in.
struct LocaleScope {
    // The member takes the default locale before the body replaces it, so scopes can be nested and
    // each puts back what it found.
    explicit LocaleScope(const QString& name)
        : previous(QLocale()) {
        QLocale::setDefault(QLocale(name));
    }
    ~LocaleScope() { QLocale::setDefault(previous); }
    QLocale previous;
};

// The language picks the words and the locale picks how dates are written, so tests that compare
// dates set both. The first two letters also name the pictures.
QString localeOf(Lang lang) {
    switch (lang) {
    case Lang::ko:
        return QStringLiteral("ko_KR");
    case Lang::en:
        return QStringLiteral("en_US");
    case Lang::ja:
        return QStringLiteral("ja_JP");
    }
    return {};
}

// The order of the members matters: the slots are stored before a window reads them, and the
// updater is made before the window that points to it and goes after it.
class ViewTest : public ::testing::Test {
protected:
    ScopedDefaults defaults;
    std::vector<Slot> six = SettingsTesting::storeSixSlots();
    FakeUpdater updater;
    SettingsTesting::OwnWindow settings{&updater};

    QWidget* open() { return settings.open(); }
    // Looked up at each call and not kept, so after renew() these lead to the new window's cards.
    SettingsView* view() { return settings->view(); }
    UpdatesCard* updates() { return view()->updatesCard(); }
    // The content can have a fractional height and a window cannot, so it is rounded up and the
    // last line is not cut.
    int contentHeight() { return int(std::ceil(view()->contentHeight())); }
    // The window has taken the content's height.
    bool fitted() {
        // The window may take its height some time after the content has changed, so tests wait
        // here before they measure.
        return QTest::qWaitFor([this] { return settings->window()->height() == contentHeight(); });
    }
};

// Separators are written as a dash, so one comparison covers the items, their order and where the
// lines stand.
std::vector<QString> titles(const FixedPopUp& popUp) {
    std::vector<QString> shown;
    for (const FixedPopUp::Item& item : popUp.items())
        shown.push_back(item.isSeparator ? QStringLiteral("—") : item.title);
    return shown;
}

} // namespace

TEST(CheckedFormat, datesAreRelativeInTheLocale) {
    const QDateTime morning(today, nineFortyOne);
    const QDateTime yesterday(today.addDays(-1), nineFortyOne);
    // Day and month of one digit show the padding: Japanese writes 03/05, while English and Korean
    // write them without a zero.
    const QDateTime longAgo(QDate(2026, 3, 5), nineFortyOne);
    // Each instant goes through two writers: icu is what format() must give, fallback what
    // fallback() must give. They differ most for older dates, such as "Mar 5, 2026" beside
    // "3/5/26".
    struct Case {
        const char* locale;
        QDateTime instant;
        QString icu;
        QString fallback;
    };
    // The locale library and Qt space the time's "AM" differently.
    const QString am = QStringLiteral("\u202fAM");
    // Asked of Qt itself, so the expected text has whatever space this Qt puts before "AM".
    const QString qtTime = QLocale(QStringLiteral("en_US")).toString(nineFortyOne, QLocale::ShortFormat);
    const Case cases[] = {
        {"en_US", morning, QStringLiteral("today, 9:41") + am, QStringLiteral("today, ") + qtTime},
        {"en_US", yesterday, QStringLiteral("yesterday, 9:41") + am, QStringLiteral("yesterday, ") + qtTime},
        {"en_US", longAgo, QStringLiteral("Mar 5, 2026, 9:41") + am, QStringLiteral("3/5/26 ") + qtTime},
        {"ko_KR", morning, QStringLiteral("오늘 오전 9:41"), QStringLiteral("오늘 오전 9:41")},
        {"ko_KR", yesterday, QStringLiteral("어제 오전 9:41"), QStringLiteral("어제 오전 9:41")},
        {"ko_KR", longAgo, QStringLiteral("2026. 3. 5. 오전 9:41"), QStringLiteral("26. 3. 5. 오전 9:41")},
        {"ja_JP", morning, QStringLiteral("今日 9:41"), QStringLiteral("今日 9:41")},
        {"ja_JP", yesterday, QStringLiteral("昨日 9:41"), QStringLiteral("昨日 9:41")},
        {"ja_JP", longAgo, QStringLiteral("2026/03/05 9:41"), QStringLiteral("2026/03/05 9:41")},
    };
    for (const Case& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(CheckedFormat::format(c.instant, locale), c.icu)
            << c.locale << " " << qPrintable(c.instant.toString());
        // The fallback is told the current time, here six in the evening of today, so 9:41 lies in
        // the past at whatever hour the test runs.
        EXPECT_EQ(CheckedFormat::fallback(c.instant, QDateTime(today, QTime(18, 0)), locale), c.fallback)
            << c.locale << " " << qPrintable(c.instant.toString());
    }
}

TEST(VersionNote, eachStateHasItsNoteInEachLanguage) {
    // A fixed evening hour: the check at 9:41 has passed, and three days later is clearly the
    // future.
    const QDateTime now(today, QTime(18, 0));
    const QDateTime checked(today, nineFortyOne);
    // The note keeps all 500 digits. Cutting to the row's width happens later, where the row asks
    // for its lines.
    const QString longVersion(500, QLatin1Char('9'));
    struct Case {
        Lang lang;
        std::optional<QString> ready;
        bool checking;
        std::optional<QDateTime> checkedAt;
        QString note;
    };
    const QString am = QStringLiteral("\u202fAM");
    // In the version with markup, the line break and the space after it become one space, and "%1"
    // stays as typed, so the version must not be taken for a pattern to fill in.
    const Case cases[] = {
        // A ready update comes first, then a check under way, then the last answer.
        {Lang::en, QStringLiteral("2.4"), true, checked, QStringLiteral("Kelvara 2.4 is ready to install")},
        {Lang::en, std::nullopt, true, checked, QStringLiteral("Checking for Updates…")},
        {Lang::en, std::nullopt, false, std::nullopt, QString()},
        {Lang::en, std::nullopt, false, checked, QStringLiteral("Up to date · checked today, 9:41") + am},
        {Lang::ko, QStringLiteral("2.4"), false, std::nullopt, QStringLiteral("Kelvara 2.4 설치가 준비됨")},
        {Lang::ko, std::nullopt, true, std::nullopt, QStringLiteral("업데이트 확인 중…")},
        {Lang::ko, std::nullopt, false, checked, QStringLiteral("최신 버전 · 오늘 오전 9:41에 확인됨")},
        {Lang::ja, QStringLiteral("2.4"), false, checked,
         QStringLiteral("Kelvara 2.4のインストール準備ができました")},
        {Lang::ja, std::nullopt, true, checked, QStringLiteral("アップデートを確認中…")},
        {Lang::ja, std::nullopt, false, checked, QStringLiteral("最新バージョン · 今日 9:41に確認済み")},
        // A stored date that is no date, or one in the future, says nothing.
        {Lang::en, std::nullopt, false, QDateTime(), QString()},
        {Lang::en, std::nullopt, false, now.addDays(3), QString()},
        // A version from the feed stays literal text on one line, whatever it holds.
        {Lang::en, QStringLiteral("<b>3.0</b>\n beta %@ %1"), false, std::nullopt,
         QStringLiteral("Kelvara <b>3.0</b> beta %@ %1 is ready to install")},
        {Lang::en, longVersion, false, std::nullopt,
         QStringLiteral("Kelvara ") + longVersion + QStringLiteral(" is ready to install")},
    };
    for (const Case& c : cases) {
        // Both scopes are needed: the first chooses the sentence, the second the date inside it.
        LangScope language(c.lang);
        LocaleScope locale(localeOf(c.lang));
        EXPECT_EQ(SettingsView::versionNote(c.ready, c.checking, c.checkedAt, now), c.note)
            << int(c.lang) << " " << qPrintable(c.ready.value_or(QStringLiteral("-")).left(20)) << " "
            << c.checking;
    }
}

TEST(SwitchButton, togglesOnClicksAndSpaceAndTellsOnlyTheUser) {
    SwitchButton button;
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicks(&button, &SwitchButton::clicked);
    QSignalSpy toggles(&button, &SwitchButton::toggled);
    // Set by the program, the state changes without a signal. Otherwise a value shown from the
    // store would look like a click and be stored again.
    button.showValue(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(toggles.count(), 0);

    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_FALSE(button.isChecked());
    button.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_TRUE(button.isChecked());
    ASSERT_EQ(clicks.count(), 2);
    // The signal carries the state after the click: off from the mouse, then on from the space
    // bar.
    EXPECT_EQ(clicks[0][0].toBool(), false);
    EXPECT_EQ(clicks[1][0].toBool(), true);

    // A disabled switch ignores the mouse: it stays on, and the count stays at the two clicks from
    // before.
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(ViewTest, theOrderSwitchStoresTheMergeSetting) {
    ASSERT_TRUE(open());
    SwitchRow* row = view()->pdfCard()->asksOrderRow();
    SwitchButton* toggle = row->toggle();
    EXPECT_EQ(view()->pdfCard()->titleLabel()->text(), QStringLiteral("PDF"));
    // The name is expected in Korean, since this test sets no language.
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("합치기 전에 순서 정하기"));
    EXPECT_TRUE(toggle->isChecked());

    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    // Read by the key as text and not through the setting, so a changed key fails here: it would
    // lose what users have stored.
    EXPECT_EQ(defaults->boolean(QStringLiteral("merge.asksOrder")), false);
    EXPECT_FALSE(settings->store()->asksOrder());
    EXPECT_FALSE(toggle->isChecked());

    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_EQ(defaults->boolean(QStringLiteral("merge.asksOrder")), true);

    // A change of the store shows, and is not written back.
    SettingsTesting::WriteCount writes(*defaults, QStringLiteral("merge.asksOrder"));
    settings->store()->setAsksOrder(false);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(writes.count, 1);
}

TEST_F(ViewTest, theUpdateSwitchesActAndFollowChangesFromElsewhere) {
    LangScope language(Lang::en);
    ASSERT_TRUE(open());
    SwitchButton* automatic = updates()->automaticRow()->toggle();
    SwitchButton* usage = updates()->usageRow()->toggle();
    EXPECT_EQ(automatic->accessibleName(), QStringLiteral("Automatic updates"));
    EXPECT_EQ(usage->accessibleName(), QStringLiteral("Share usage statistics"));
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_TRUE(usage->isChecked());

    QTest::mouseClick(automatic, Qt::LeftButton, {}, automatic->rect().center());
    // One call with off. A switch that reported twice, or the old state, would give another list.
    EXPECT_EQ(updater.automaticSet, std::vector<bool>{false});
    EXPECT_FALSE(automatic->isChecked());
    // Turned on by the updater itself, without a call from the card: the switch has to follow the
    // signal.
    updater.publish([](FakeUpdater& u) { u.automaticOn = true; });
    EXPECT_TRUE(automatic->isChecked());

    // The switch is stored first, then handed to the counters.
    QTest::mouseClick(usage, Qt::LeftButton, {}, usage->rect().center());
    EXPECT_EQ(defaults->boolean(QStringLiteral("usage.enabled")), false);
    // The fake updater just records the call and stores nothing, so the stored value above came
    // from the settings side.
    EXPECT_EQ(updater.usageSet, std::vector<bool>{false});
    EXPECT_FALSE(usage->isChecked());

    // Stored by someone else: on again, then something that is no Bool, which counts as on.
    UserSettings::usageEnabled.set(true);
    EXPECT_TRUE(usage->isChecked());
    UserSettings::usageEnabled.set(false);
    EXPECT_FALSE(usage->isChecked());
    // The text is not read as "off": a value of the wrong type is treated like a missing one.
    defaults->set(QStringLiteral("usage.enabled"), QStringLiteral("no"));
    EXPECT_TRUE(usage->isChecked());
    // Still the one call from the click. Changes made elsewhere show in the switch but are not
    // passed on to the updater.
    EXPECT_EQ(updater.usageSet, std::vector<bool>{false});
}

TEST_F(ViewTest, theVersionRowFollowsTheUpdater) {
    LangScope language(Lang::en);
    LocaleScope locale(QStringLiteral("en_US"));
    const QDateTime checked(today, nineFortyOne);
    ASSERT_TRUE(open());
    VersionRow* row = updates()->versionRow();
    QPushButton* button = row->button();
    // The product's name with the version the fake updater gives.
    EXPECT_EQ(row->product(), QStringLiteral("Kelvara 2.3"));

    // A step that changes the updater, and what the row must show right after it.
    struct Case {
        const char* state;
        std::function<void(FakeUpdater&)> set;
        QString note;
        QString button;
        bool enabled;
    };
    // The order counts, because each step changes the state the one before has left. "up to date"
    // has to end the check itself, "ready" keeps the last answer, and the last step starts a check
    // while 2.4 is still ready. A check alone disables the button, but with an update ready it
    // stays enabled, as installing need not wait. The wording of the checked note is left to the
    // VersionNote test.
    const Case cases[] = {
        {"never checked", [](FakeUpdater&) {}, QString(), QStringLiteral("Check Now"), true},
        {"checking", [](FakeUpdater& u) { u.isChecking = true; }, QStringLiteral("Checking for Updates…"),
         QStringLiteral("Check Now"), false},
        {"up to date",
         [&](FakeUpdater& u) {
             u.isChecking = false;
             u.lastAnswer = checked;
         },
         SettingsView::versionNote(std::nullopt, false, checked), QStringLiteral("Check Now"), true},
        {"ready", [](FakeUpdater& u) { u.ready = QStringLiteral("2.4"); },
         QStringLiteral("Kelvara 2.4 is ready to install"), QStringLiteral("Install Now"), true},
        {"ready while a check runs", [](FakeUpdater& u) { u.isChecking = true; },
         QStringLiteral("Kelvara 2.4 is ready to install"), QStringLiteral("Install Now"), true},
    };
    for (const Case& c : cases) {
        updater.publish(c.set);
        EXPECT_EQ(row->note(), c.note) << c.state;
        EXPECT_EQ(button->text(), c.button) << c.state;
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.state;
    }
    EXPECT_TRUE(row->note().contains(QStringLiteral("Kelvara 2.4")));

    // The last step left an update ready, so the click installs and does not check.
    button->click();
    EXPECT_EQ(updater.installs, 1);
    EXPECT_EQ(updater.checks, 0);
    // With the update gone and no check under way, the same button checks again. The count of
    // installs stays at one, so the old action is not kept beside the new one.
    updater.publish([](FakeUpdater& u) {
        u.ready.reset();
        u.isChecking = false;
    });
    button->click();
    EXPECT_EQ(updater.checks, 1);
    EXPECT_EQ(updater.installs, 1);
}

// The card shows only while the program can update itself; the window's height follows.
TEST_F(ViewTest, theUpdatesCardComesAndGoesWithTheUpdater) {
    QWidget* window = open();
    ASSERT_TRUE(window);
    EXPECT_TRUE(updates()->isVisible());
    // The measure for the rest of the test: the window has to come back to exactly this height.
    const int withCard = window->height();

    updater.publish([](FakeUpdater& u) { u.available = false; });
    EXPECT_FALSE(updates()->isVisible());
    // Waited for before measuring, since the height can follow the card later.
    ASSERT_TRUE(fitted());
    const int withoutCard = window->height();
    // The window shrinks by the card and 22 more, so no gap is left where the card was. A hidden
    // widget keeps its size, so the card's height can still be read.
    EXPECT_EQ(withCard - withoutCard, updates()->height() + 22);

    updater.publish([](FakeUpdater& u) { u.available = true; });
    ASSERT_TRUE(fitted());
    EXPECT_EQ(window->height(), withCard);

    // A window without an updater ends with the Save card.
    settings.renew();
    settings->setUpdater(nullptr);
    window = open();
    ASSERT_TRUE(window);
    EXPECT_FALSE(updates()->isVisible());
    // The same height as with an updater that is not available: both ways of having no updates
    // look alike.
    EXPECT_EQ(window->height(), withoutCard);
}

// Every line of an explanation shows; the usage row wraps in every language. A version from the
// feed too long for the row takes two lines at most.
TEST_F(ViewTest, explanationsShowWholeAndLongVersionsAreCut) {
    // Asks each label how high its text is at the width it has now. The row must hold the name, a
    // gap of 2 and that height, and the label must have been given that height as well.
    const auto showsWhole = [](SwitchRow* row) {
        ThemedLabel* explanation = row->explanationLabel();
        return row->height() >=
                   row->nameLabel()->height() + 2 + explanation->heightForWidth(explanation->width()) &&
               explanation->height() >= explanation->heightForWidth(explanation->width());
    };
    settings.inEachLanguage([&](Lang lang, QWidget& window) {
        // The explanations wrap by the final width, so measuring starts when the layout has
        // settled.
        ASSERT_TRUE(fitted());
        SwitchRow* usage = updates()->usageRow();
        ThemedLabel* explanation = usage->explanationLabel();
        // Rounded to the nearest line, since label heights are whole and line spacing is not: with
        // a spacing of 14.4, a label 29 high counts as 2 lines.
        const int lines =
            int(std::lround(explanation->height() / QFontMetricsF(explanation->font()).lineSpacing()));
        EXPECT_GE(lines, 2) << int(lang);
        // With 9 above and below.
        EXPECT_GE(usage->height(),
                  usage->nameLabel()->height() + 2 + explanation->heightForWidth(explanation->width()) + 18)
            << int(lang);
        EXPECT_GT(usage->height(), SwitchRow::rowHeight);
        for (SwitchRow* row : {view()->pdfCard()->asksOrderRow(), updates()->automaticRow(), usage})
            EXPECT_TRUE(showsWhole(row)) << int(lang) << " " << qPrintable(row->nameLabel()->text());
        // Japanese is left out: the fixed height of this row is expected for Korean and English.
        if (lang != Lang::ja) {
            EXPECT_EQ(updates()->automaticRow()->height(), SwitchRow::rowHeight);
        }

        // Taken with no update ready, so the growth below comes from the long note alone.
        const int before = window.height();
        // Digits without a space offer no place to break between words, and the markup at the end
        // has to be cut like any other text.
        updater.publish(
            [](FakeUpdater& u) { u.ready = QString(500, QLatin1Char('9')) + QStringLiteral("<b>x</b>"); });
        VersionRow* row = updates()->versionRow();
        const QFont noteFont = uiFont(11.5);
        const QStringList shown = row->noteLines(row->note(), noteFont, row->width() - 150);
        // Fatal, because the second line is read next.
        ASSERT_EQ(shown.size(), 2) << int(lang);
        EXPECT_TRUE(shown[1].endsWith(QStringLiteral("…"))) << int(lang);
        EXPECT_TRUE(fitted());
        // The row may grow by one more line of the note at most. The font's height is rounded up
        // because the window's height is whole.
        EXPECT_LE(window.height() - before, std::ceil(QFontMetricsF(noteFont).height())) << int(lang);
        // The updater is shared by the windows of the three languages, so the next one must not
        // start with this version.
        updater.publish([](FakeUpdater& u) { u.ready.reset(); });
    });
}

TEST_F(ViewTest, theSavePopUpOffersTheStoredFolderAndChoosesAnother) {
    LangScope language(Lang::en);
    QTemporaryDir root;
    const QString exports = root.path() + QStringLiteral("/Exports");
    // Made before the window opens, so it is there to be selected in the chooser.
    QDir().mkpath(exports);
    QWidget* window = open();
    ASSERT_TRUE(window);
    FixedPopUp* popUp = view()->saveCard()->popUp();
    const QString next = QStringLiteral("Next to original");
    const QString choose = QStringLiteral("Choose Folder…");
    const QString sep = QStringLiteral("—");
    EXPECT_EQ(popUp->accessibleName(), QStringLiteral("Save to"));
    // Without a stored folder there is no item for it, so the list starts with three rows.
    EXPECT_EQ(titles(*popUp), (std::vector<QString>{next, sep, choose}));
    EXPECT_EQ(popUp->shownTag(), SaveCard::nextToOriginal);

    // Cancelled: nothing stored, the same choice shows.
    ASSERT_TRUE(SettingsTesting::pick(*popUp, SettingsStore::custom));
    QFileDialog* chooser = SettingsTesting::shownChooser(*window);
    ASSERT_TRUE(chooser);
    // Titled as the item that opened it, not Qt's "Find Directory".
    EXPECT_EQ(chooser->windowTitle(), choose);
    // When this returns true the dialog has been deleted, so the pointer is fetched anew for the
    // next one.
    ASSERT_TRUE(SettingsTesting::cancelChooser(*chooser));
    EXPECT_FALSE(UserSettings::saveFolder.isStored());
    EXPECT_EQ(popUp->shownTag(), SaveCard::nextToOriginal);

    // Chosen: stored and shown by name.
    ASSERT_TRUE(SettingsTesting::pick(*popUp, SettingsStore::custom));
    chooser = SettingsTesting::shownChooser(*window);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(SettingsTesting::chooseFolder(*chooser, exports));
    // The temporary folder can be reached through a symbolic link, as on macOS, so the canonical
    // path is compared and not the one typed.
    EXPECT_EQ(SaveLocation::resolved().destination, QDir(exports).canonicalPath());
    // The stored folder appears between the first item and the separator, and the item that opens
    // the chooser stays last.
    EXPECT_EQ(titles(*popUp), (std::vector<QString>{next, QStringLiteral("Exports"), sep, choose}));
    EXPECT_EQ(popUp->shownTag(), SaveCard::storedFolder);

    // The folder already chosen changes nothing.
    const std::optional<QByteArray> bookmark = SaveLocation::bookmark();
    ASSERT_TRUE(SettingsTesting::pick(*popUp, SaveCard::storedFolder));
    EXPECT_EQ(SaveLocation::bookmark(), bookmark);

    // Renamed while the window shows it: not found, still chosen and stored.
    ASSERT_TRUE(QDir().rename(exports, root.path() + QStringLiteral("/Renamed")));
    // Sent by hand, as if the user came back from another program. The titles must be up to date
    // as soon as the event has been handled, as nothing waits here.
    QEvent activation(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &activation);
    EXPECT_EQ(titles(*popUp), (std::vector<QString>{next, QStringLiteral("Folder not found"), sep, choose}));
    EXPECT_EQ(popUp->shownTag(), SaveCard::storedFolder);
    EXPECT_EQ(SaveLocation::bookmark(), bookmark);

    // Next to the originals again: the folder is forgotten.
    ASSERT_TRUE(SettingsTesting::pick(*popUp, SaveCard::nextToOriginal));
    EXPECT_FALSE(UserSettings::saveFolder.isStored());
    EXPECT_EQ(titles(*popUp), (std::vector<QString>{next, sep, choose}));
    EXPECT_EQ(popUp->shownTag(), SaveCard::nextToOriginal);
}

// Pictures of the whole window in both appearances and three languages, with the version row in
// each of its states, written to <build>/settings-window.
TEST_F(ViewTest, pictures) {
    const QString pictures = QStringLiteral(KELVARA_SETTINGS_PICTURES_DIR);
    QDir().mkpath(pictures);
    const QDateTime checked(today, nineFortyOne);
    // The name goes into the file name; set brings the updater into that state.
    struct State {
        const char* name;
        std::function<void(FakeUpdater&)> set;
    };
    // Each state starts with reset(), so nothing is left of the one before, and the next language
    // can begin again after "uptodate".
    const State states[] = {
        {"ready",
         [](FakeUpdater& u) {
             u.reset();
             u.ready = QStringLiteral("2.4");
         }},
        {"checking",
         [](FakeUpdater& u) {
             u.reset();
             u.isChecking = true;
         }},
        {"never", [](FakeUpdater& u) { u.reset(); }},
        {"uptodate",
         [&](FakeUpdater& u) {
             u.reset();
             u.lastAnswer = checked;
         }},
    };
    settings.inEachLanguage([&](Lang lang, QWidget& window) {
        // The language alone does not change how dates are written, and the "uptodate" note holds
        // one.
        LocaleScope locale(localeOf(lang));
        for (const State& state : states) {
            updater.publish(state.set);
            for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                // Forced for one picture and ended with the round, so the desktop's own appearance
                // does not decide what is drawn.
                ScopedScheme forced(scheme);
                // Lets the change of colours reach the widgets before the height is checked and
                // the window is drawn.
                QCoreApplication::processEvents();
                ASSERT_TRUE(fitted());
                // Two pixels for each point in both directions: a window 400 wide gives a picture
                // 800 wide. The ratio set below makes the window draw at that scale and not in one
                // quarter of the picture.
                QImage picture(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
                picture.setDevicePixelRatio(2);
                // A new QImage holds whatever was in its memory, so it is cleared before the
                // window is drawn over it.
                picture.fill(Qt::transparent);
                window.render(&picture);
                // For example settings-updates-ko-ready-light.png. Language, state and appearance
                // together keep the 24 pictures apart.
                const QString name = QStringLiteral("settings-updates-%1-%2-%3.png")
                                         .arg(localeOf(lang).left(2), QString::fromLatin1(state.name),
                                              scheme == ColorScheme::dark ? "dark" : "light");
                ASSERT_TRUE(picture.save(pictures + QLatin1Char('/') + name));
                // A point near the corner, where the background shows: its colour has to be the
                // one of this appearance, so a picture drawn in the other one fails.
                EXPECT_EQ(picture.pixel(4, 4), Win::veil.resolve(scheme).rgba());
            }
        }
    });
}
