/*
 * Drives the crop window through its real widgets with mouse, keyboard and menus, and checks what
 * reaches the session and what the window shows in return. CropWindow::show turns paths into one
 * shared window, in which the tests find the CropView and, through it, the session, canvas, menus
 * and buttons. Opening again replaces that window, so pointers from an earlier opening must not be
 * used afterwards. Focus, dialogs, saving and previews arrive through the event loop, so the tests
 * wait for them. The last tests measure colours and widths and write pictures of the window to
 * disk.
 */
#include "crop/CropWindow.h"
#include "crop/CropAlert.h"
#include "crop/CropCanvas.h"
#include "crop/CropSession.h"
#include "crop/CropView.h"
#include "crop/FixedMenu.h"
#include "crop/PanelButton.h"
#include "crop/RatioButton.h"

#include "engine/widgets/SizeLimitDialog.h"
#include "orb/Theme.h"
#include "platform/UserSettings.h"

#include "Fixtures.h"
#include "ScopedScheme.h"
#include "TestSupport.h"
#include "WheelTurn.h"
#include "doubles/FakeSounds.h"
#include "doubles/FakeWorkspace.h"
#include "doubles/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;

namespace {

class Window : public ::testing::Test {
protected:
    Window() {
        // Alerts are collected instead of shown, so no dialog holds up a test. The handler refers
        // to this fixture and must not outlive it.
        CropAlert::replace([this](CropAlert::Style style, const QString& title, const QString&) {
            alerts.push_back({style, title});
        });
    }
    // The body of a destructor runs before the members are destroyed, so the handler is taken back
    // and the window deleted while the alerts, fakes and settings they use still exist.
    ~Window() override {
        CropAlert::replace({});
        if (CropWindow::window) delete CropWindow::window.data();
    }

    ScopedDefaults defaults;
    // Many tests compare visible English texts. A test that needs another language nests a scope
    // of its own inside this one.
    LangScope english{Lang::en};
    FakeSounds sounds;
    FakeWorkspace workspace;
    QTemporaryDir dir;
    std::vector<std::pair<CropAlert::Style, QString>> alerts;

    QString at(const QString& name) const { return dir.path() + "/" + name; }
    QString image(const QString& name, int width = 80, int height = 60) {
        // An existing file is kept, so loops can ask for the same name again. The size then has no
        // effect: the first call for a name decides it.
        if (!QFileInfo::exists(at(name))) Fixtures::image(at(name), width, height);
        return at(name);
    }
    // Gives null when no window is open, which callers check before going on. The view belongs to
    // the window and goes with it.
    CropView* open(const QStringList& paths) {
        CropWindow::show(paths, [](const QStringList&) {});
        return CropWindow::window ? CropWindow::window->findChild<CropView*>() : nullptr;
    }
};

} // namespace

TEST_F(Window, opensOnTheImagesOnlyAndAlertsWithoutAny) {
    Fixtures::pdf(at("doc.pdf"), 1);
    Fixtures::bytes(at("junk.png"), "junk");
    // Neither file can be cropped: one is a PDF and the other has only the name of an image. This
    // takes one alert and no window.
    CropWindow::show({at("doc.pdf"), at("junk.png")}, {});
    EXPECT_FALSE(CropWindow::window);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, CropAlert::Style::plain);
    EXPECT_EQ(alerts[0].second, "No images to crop");

    CropView* view = open({at("doc.pdf"), image("first.png"), image("second.jpg")});
    ASSERT_TRUE(view);
    QWidget* shown = CropWindow::window;
    EXPECT_EQ(shown->windowTitle(), "Crop · first.png");
    // The PDF at the front is left out, so the first image is first.png and two items remain.
    EXPECT_EQ(view->session().items().size(), 2u);
    // Nothing to crop again: the open window stays as it is.
    CropWindow::show({at("doc.pdf")}, {});
    EXPECT_EQ(CropWindow::window, shown);
    EXPECT_TRUE(shown->isVisible());
    view->session().step(1);
    // The title follows the session, even when the step comes from code and not from a key.
    EXPECT_EQ(shown->windowTitle(), "Crop · second.jpg");
    // Another window replaces it.
    open({image("third.png")});
    EXPECT_NE(CropWindow::window, shown);
}

TEST(CropCanvasGeometry, shownSizesAndBrackets) {
    // Images are scaled to fit a square of 440, small ones upwards too: 100 × 50 grows by 4.4, and
    // 3000 × 4000 shrinks by 0.11 to 330 × 440. At that same 0.11 the image one pixel wide would
    // be 0.11 points across.
    EXPECT_EQ(CropCanvas::shownSize({100, 50}), QSizeF(440, 220));
    EXPECT_EQ(CropCanvas::shownSize({3000, 4000}), QSizeF(330, 440));
    // A sliver of an image keeps a point to draw and drag on.
    EXPECT_EQ(CropCanvas::shownSize({1, 4000}), QSizeF(1, 440));
    // The arms of the brackets are shortened on a small frame, to 10 for a side of 30, and stop
    // growing at 14.
    EXPECT_EQ(CropCanvas::armLength({30, 200}), 10);
    EXPECT_EQ(CropCanvas::armLength({200, 200}), 14);
}

TEST_F(Window, dragsOnThePictureReachTheSessionAndTheMarginTakesNone) {
    CropView* view = open({image("wide.png", 880, 440)});
    ASSERT_TRUE(view);
    CropCanvas* canvas = view->canvas();
    // Shown 440 × 220, centred: the picture starts 110 points down.
    EXPECT_EQ(canvas->pictureRect(), QRectF(0, 110, 440, 220));
    // The press is 2 points in from the picture's top-left corner, which is close enough to take
    // hold of it. Ending at 222 across puts the left edge at 222/440, about 0.505.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(2, 112));
    QTest::mouseMove(canvas, QPoint(222, 222));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(222, 222));
    EXPECT_NEAR(view->session().rect().x(), 0.5, 0.01);
    EXPECT_FALSE(view->session().dragMode());
    const QRectF before = view->session().rect();
    // This press lies 70 points above the picture. Where a drag starts decides, so moving on into
    // the picture does not begin one.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(220, 40));
    QTest::mouseMove(canvas, QPoint(100, 200));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_EQ(view->session().rect(), before);
}

TEST(FixedMenuBridge, showsOnlyWhatTheModelTook) {
    FixedMenu menu;
    std::vector<int> picks;
    int model = 0;
    // Stands in for a panel that shows its model: the menu is told the titles and the index to
    // show, and a pick goes to the callback. Index 3 is reported but not taken, like an entry that
    // asks a question first.
    const auto refresh = [&](FixedMenu::Titles titles) {
        menu.refresh(titles, model, [&](int index) {
            picks.push_back(index);
            if (index != 3) model = index;
        });
    };
    // An entry without a title is a separator. It keeps its place in the count, so the index of B
    // is 2.
    const FixedMenu::Titles titles{QString("A"), std::nullopt, QString("B"), QString("Ask…")};
    refresh(titles);
    EXPECT_EQ(menu.count(), 4);
    menu.pick(3);
    refresh(titles);
    // The pick was heard but the model stayed at 0, so the menu goes back to A and does not stay
    // on the entry that was clicked.
    EXPECT_EQ(menu.currentIndex(), 0);
    menu.pick(2);
    // Even an accepted pick does not show until the next refresh. The menu follows the model, not
    // the click.
    EXPECT_EQ(menu.currentIndex(), 0);
    refresh(titles);
    EXPECT_EQ(menu.currentIndex(), 2);
    EXPECT_EQ(picks, (std::vector<int>{3, 2}));
    // The model moves the choice by itself: nothing is called back, and equal titles are kept.
    model = 0;
    refresh(titles);
    EXPECT_EQ(menu.currentIndex(), 0);
    EXPECT_EQ(picks.size(), 2u);
    // Four refreshes with equal titles built the entries once.
    EXPECT_EQ(menu.rebuilds(), 1);
}

TEST_F(Window, stepsSaveLabelAndKeys) {
    CropView* single = open({image("one.png")});
    ASSERT_TRUE(single);
    // A single image needs no counter, and its Save button carries no number.
    EXPECT_FALSE(single->counterLabel());
    EXPECT_EQ(single->saveButton()->text(), "Save");
    EXPECT_FALSE(single->saveButton()->isEnabled());
    QTest::keyClick(CropWindow::window, Qt::Key_Return);
    // Return is handled even when there is nothing to save, so the system does not beep at it.
    EXPECT_EQ(sounds.beeps, 0);

    CropView* view = open({image("a.png"), image("b.png"), image("c.png")});
    ASSERT_TRUE(view);
    QWidget* window = CropWindow::window;
    QApplication::setActiveWindow(window);
    // The window becomes active some time after it is asked to, and the key presses below are
    // meant for an active window.
    ASSERT_TRUE(eventually([&] { return window->isActiveWindow(); }));
    EXPECT_EQ(view->counterLabel()->text(), "1 / 3");
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(view->counterLabel()->text(), "2 / 3");
    // Inside a text field the arrow keys move the caret.
    view->widthField()->setFocus();
    QTest::keyClick(view->widthField(), Qt::Key_Right);
    // The index is still the 1 reached by the arrow key before, so the field took this key for
    // itself.
    EXPECT_EQ(view->session().index(), 1);
    view->session().setFormat(ImageFormat::bmp);
    // BMP differs from the format of all three PNG files, so each of them counts as changed.
    EXPECT_EQ(view->saveButton()->text(), "Save 3");
    EXPECT_TRUE(view->saveButton()->isEnabled());
    EXPECT_EQ(view->resultLabel()->text(), "80 × 60 px · BMP");
}

TEST_F(Window, typingASizeSwitchesToCustomAndKeepsTheKeyboard) {
    // Set up before the window opens, so the pause after typing runs on time that the test
    // controls.
    VirtualScheduler time;
    UserSettings::cropRatio.set("square");
    CropView* view = open({image("a.png", 1000, 500)});
    ASSERT_TRUE(view);
    CropSession& session = view->session();
    CropWindow::window->activateWindow();
    // The window starts with the keyboard on itself.
    ASSERT_TRUE(eventually([&] { return view->hasFocus(); }));
    view->heightField()->setFocus();
    QTest::keyClicks(view->heightField(), "500");
    EXPECT_EQ(session.ratio(), CropRatio::custom);
    EXPECT_EQ(view->heightField()->text(), "500");
    EXPECT_EQ(view->widthField()->text(), "");
    // A change of focus may be waiting in the event loop. Running it here shows that the switch to
    // custom did not pull the keyboard over to the width.
    QApplication::processEvents();
    EXPECT_TRUE(view->heightField()->hasFocus());
    // The empty width hints at what it will come to. The square frame left by the preset covers
    // 500 × 500 pixels of this image, so a height of 500 goes with a width of 500.
    EXPECT_EQ(view->widthField()->placeholderText(), "500");
    time.advance(450ms);
    // The empty width is stored as 0.
    EXPECT_EQ(UserSettings::cropSize.stored(), (QVariantList{qint64(0), qint64(500)}));

    // Emptying a field under a preset ratio changes nothing.
    view->ratioButtons()[1]->click();
    EXPECT_EQ(session.ratio(), CropRatio::square);
    // QLineEdit reports setText as a change but not as an edit by the user, so the 7 does not
    // switch to custom. The Backspace is a real edit, and it leaves the field empty.
    view->widthField()->setText("7");
    QTest::keyClick(view->widthField(), Qt::Key_Backspace);
    EXPECT_EQ(session.ratio(), CropRatio::square);

    // Back to custom with a typed number: the keyboard stays where it is.
    view->ratioButtons()[5]->click();
    QApplication::processEvents();
    // The height typed earlier is still there, so the width does not take the cursor as it does
    // when both fields are empty.
    EXPECT_FALSE(view->widthField()->hasFocus());
}

TEST_F(Window, choosingCustomWithNothingTypedPutsTheCursorInTheWidth) {
    CropView* view = open({image("a.png")});
    ASSERT_TRUE(view);
    CropWindow::window->activateWindow();
    view->ratioButtons()[5]->click();
    // The focus is moved after the click has been handled, so the test waits for it.
    ASSERT_TRUE(eventually([&] { return view->widthField()->hasFocus(); }));
}

TEST_F(Window, theSizeMenuOffersTheLimitSetThroughTheDialog) {
    // This limit is none of the presets, so the menu needs an entry of its own for it.
    UserSettings::cropLimit.set(1'234'000);
    CropView* view = open({image("a.png")});
    ASSERT_TRUE(view);
    FixedMenu* menu = view->limitMenu();
    QStringList titles;
    for (const auto& title : menu->titles())
        titles.append(title.value_or("—"));
    EXPECT_EQ(titles, QStringList({"Original size", "—", "Up to 2 MB", "Up to 1 MB", "Up to 500 KB", "—",
                                   "Up to 1.2 MB", "Custom…"}));
    // Separators count as places, so the added entry is at 6 and the one that asks is at 7.
    EXPECT_EQ(menu->currentIndex(), 6);
    menu->pick(7);
    SizeLimitDialog* dialog = nullptr;
    // The dialog opens after the pick returns, so the test has to wait for it before it can
    // cancel.
    ASSERT_TRUE(eventually([&] { return (dialog = CropWindow::window->findChild<SizeLimitDialog*>()); }));
    dialog->reject();
    QApplication::processEvents();
    // Cancelling leaves the limit alone, but the menu must still be refreshed, or it would stay on
    // "Custom…".
    EXPECT_EQ(menu->currentIndex(), 6);
    EXPECT_EQ(view->session().limit(), 1'234'000);
    menu->pick(3);
    // A megabyte is 1,000,000 bytes here, not 1,048,576.
    EXPECT_EQ(view->session().limit(), 1'000'000);
    EXPECT_EQ(menu->currentIndex(), 3);

    QStringList formats;
    for (const auto& title : view->formatMenu()->titles())
        formats.append(title.value_or("—"));
    EXPECT_EQ(formats.first(), "Original");
    EXPECT_FALSE(formats.contains("PDF"));
}

TEST_F(Window, theSaveAsTitleIsFixedPerLanguage) {
    EXPECT_EQ(CropView::saveAsTitle(), "Save as");
    {
        LangScope japanese(Lang::ja);
        EXPECT_EQ(CropView::saveAsTitle(), QString::fromUtf8("保存形式"));
    }
    LangScope korean(Lang::ko);
    EXPECT_EQ(CropView::saveAsTitle(), QString::fromUtf8("저장"));
}

TEST_F(Window, savingKeepsTheWindowUntilItEnds) {
    CropView* view = open({image("a.png")});
    ASSERT_TRUE(view);
    // An unchanged image leaves Save disabled. Another format gives it something to do.
    view->session().setFormat(ImageFormat::jpeg);
    view->saveButton()->click();
    // Checked before the event loop runs again: the buttons must be off as soon as saving starts,
    // so that it cannot be started twice or called off halfway.
    EXPECT_FALSE(view->cancelButton()->isEnabled());
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // Closing is refused while the save runs. The window then hides by itself once the result is
    // written.
    CropWindow::window->close();
    EXPECT_TRUE(CropWindow::window->isVisible());
    ASSERT_TRUE(eventually([&] { return !CropWindow::window->isVisible(); }));
    // The result lies beside the original under the new ending, and it is revealed once.
    EXPECT_TRUE(QFileInfo::exists(at("a.jpg")));
    EXPECT_EQ(workspace.revealed.size(), 1u);
}

namespace {

// The relative luminance used by WCAG, from 0 for black to 1 for white. The sRGB channels are made
// linear before they are weighted, with green counting most.
double luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The contrast of a colour, at its opacity, over an opaque ground.
double contrastOver(const QColor& text, const QColor& ground) {
    // The colour is first mixed with the ground as it appears on screen. Black at 0.6 over white
    // is seen as a grey of 0.4, whose luminance of about 0.13 gives (1 + 0.05) / (0.13 + 0.05),
    // about 5.7.
    const double a = text.alphaF();
    const QColor seen = QColor::fromRgbF(float(a * text.redF() + (1 - a) * ground.redF()),
                                         float(a * text.greenF() + (1 - a) * ground.greenF()),
                                         float(a * text.blueF() + (1 - a) * ground.blueF()));
    const double x = luminance(seen), y = luminance(ground);
    // The lighter of the two goes on top, so the ratio is at least 1 whether the text is darker or
    // lighter than the ground.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QImage picture(QWidget* window) {
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined memory, and what the window does not paint would keep it.
    image.fill(Qt::transparent);
    window->render(&image);
    return image;
}

} // namespace

// The wheel over a closed menu of the panel chooses nothing.
TEST_F(Window, theWheelOverAClosedMenuChoosesNothing) {
    CropView* view = open({image("a.png")});
    ASSERT_TRUE(view);
    CropSession& session = view->session();
    const auto format = session.format();
    const auto limit = session.limit();
    for (FixedMenu* menu : {view->formatMenu(), view->limitMenu()}) {
        const int shown = menu->currentIndex();
        // Both directions and a longer turn are tried, as a menu already at its first entry could
        // hide a turn upwards.
        for (int notches : {-1, -1, -4, 3})
            turnWheel(*menu, notches);
        EXPECT_EQ(menu->currentIndex(), shown);
    }
    EXPECT_EQ(session.format(), format);
    EXPECT_EQ(session.limit(), limit);
    // An entry such as "Custom…" opens a dialog when it is chosen, so passing over it with the
    // wheel must not open one either.
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// The panel's quiet texts reach 4.5:1 on what they are drawn over, in both appearances.
TEST_F(Window, thePanelsTextsAreLegible) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Forced before the window opens, and held until this round of the loop ends, so the
        // window and the resolved colours belong to the same scheme.
        ScopedScheme forced(scheme);
        CropView* view = open({image("a.png")});
        ASSERT_TRUE(view);
        const QColor panel = Win::veil.resolve(scheme), card = Win::card.resolve(scheme);
        // The labels are found by their English texts, which the language scope of the fixture
        // provides.
        const char* const onPanel[] = {"Ratio", "Size", "Save as", "Result", "Format", "File size"};
        const char* const onCard[] = {"×", "px"};
        for (QLabel* label : view->findChildren<QLabel*>()) {
            const QString text = label->text();
            const bool panelText = std::any_of(std::begin(onPanel), std::end(onPanel),
                                               [&](const char* t) { return text == QString::fromUtf8(t); });
            const bool cardText = std::any_of(std::begin(onCard), std::end(onCard),
                                              [&](const char* t) { return text == QString::fromUtf8(t); });
            // Labels with other texts, such as the counter, are not measured here.
            if (!panelText && !cardText) continue;
            // The row titles of the save-as card lie on the card, lighter than the panel.
            const bool rowTitle = text == "Format" || text == "File size";
            // Text must be compared with the surface it lies on, since one colour has a different
            // contrast on the card and on the panel.
            const QColor ground = cardText || rowTitle ? card : panel;
            EXPECT_GE(contrastOver(label->palette().color(QPalette::WindowText), ground), 4.5)
                << text.toStdString() << (scheme == ColorScheme::dark ? ", dark" : ", light");
        }
        for (QLineEdit* field : {view->widthField(), view->heightField()})
            EXPECT_GE(contrastOver(field->palette().color(QPalette::PlaceholderText), card), 4.5)
                << "placeholder" << (scheme == ColorScheme::dark ? ", dark" : ", light");
    }
}

// A Save that cannot be clicked fades as a whole: its gradient as much as its label.
TEST_F(Window, aDisabledSaveFadesAsAWhole) {
    ScopedScheme forced(ColorScheme::light);
    CropView* view = open({image("a.png")});
    ASSERT_TRUE(view);
    PanelButton* save = view->saveButton();
    // An untouched image leaves nothing to save, so the button starts disabled and its faded look
    // can be taken first.
    ASSERT_FALSE(save->isEnabled());
    QWidget* window = CropWindow::window;
    // A point of the face beside the label.
    const QPoint face = save->mapTo(window, QPoint(8, save->height() / 2));
    const QColor faded = picture(window).pixelColor(face);
    view->session().setFormat(ImageFormat::jpeg);
    ASSERT_TRUE(save->isEnabled());
    const QColor bright = picture(window).pixelColor(face);
    // Faded over the panel behind it at about the label's opacity, not as bright as before.
    const QColor ground = Win::veil.resolve(ColorScheme::light);
    // The straight distance between two colours in red, green and blue, each from 0 to 255.
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
    };
    // If only the label faded, this point would have the same colour both times, the two distances
    // would be equal and the check would fail.
    EXPECT_LT(distance(faded, ground), 0.6 * distance(bright, ground))
        << faded.name().toStdString() << " " << bright.name().toStdString();
}

// The panel is wide enough for its longest result line in every language.
TEST_F(Window, theResultLineShowsWhole) {
    const QString photo = image("wide.png", 2400, 1600);
    for (Lang lang : {Lang::ko, Lang::en, Lang::ja}) {
        LangScope language(lang);
        CropView* view = open({photo});
        ASSERT_TRUE(view);
        CropSession& session = view->session();
        session.setRatio(CropRatio::custom);
        // The sizes include a wide but very flat one and one at 20000, the most a field takes, so
        // the numbers in the line get as long as they can.
        for (const auto& [width, height] : {std::pair{"1080", "1350"}, {"12000", "1"}, {"20000", "15000"}}) {
            for (ImageFormat format : CropSession::formats()) {
                session.setFormat(format);
                session.setWidthText(width);
                session.setHeightText(height);
                // The layout reacts to the new text through the event loop. Without this the old
                // width would be measured.
                QCoreApplication::processEvents();
                QLabel* result = view->resultLabel();
                const int needed = result->fontMetrics().horizontalAdvance(result->text());
                // The inner rectangle leaves out the margins, where no text is drawn.
                EXPECT_GE(result->contentsRect().width(), needed)
                    << result->text().toStdString() << " in " << int(lang);
            }
        }
    }
}

// Pictures of the window for people to look at, light and dark, with one image and with several.
TEST_F(Window, pictures) {
    const QString folder = QStringLiteral(KELVARA_CROP_PICTURES_DIR);
    QDir().mkpath(folder);
    const auto photo = [&](const QString& name, QSize size, QColor top, QColor bottom) {
        QImage picture(size, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, top);
        sky.setColorAt(1, bottom);
        painter.fillRect(picture.rect(), sky);
        painter.setBrush(QColor(250, 220, 120));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.35), size.height() * 0.12,
                            size.height() * 0.12);
        // The painter has to let go of the image before it is saved.
        painter.end();
        picture.save(at(name));
        return at(name);
    };
    // One wide and one tall image, so that the pictures show the canvas with room left above and
    // below as well as at the sides.
    const QString sea = photo("바다.png", {1200, 800}, QColor(86, 150, 214), QColor(30, 70, 110));
    const QString hill = photo("언덕.png", {600, 900}, QColor(230, 180, 150), QColor(70, 110, 70));
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopedScheme forced(scheme);
        for (const QStringList& files : {QStringList{sea}, QStringList{sea, hill}})
            for (Lang lang : {Lang::ko, Lang::en, Lang::ja}) {
                LangScope language(lang);
                CropView* view = open(files);
                ASSERT_TRUE(view);
                CropSession& session = view->session();
                session.setRatio(CropRatio::portrait45);
                ASSERT_TRUE(eventually([&] { return !session.preview().isNull(); }));
                // The frame drawn on the canvas can lag behind the session's, so a picture taken
                // too early would show it on the way.
                ASSERT_TRUE(eventually([&] { return view->canvas()->displayedRect() == session.rect(); }));
                QWidget* window = CropWindow::window;
                // Twice the pixels at a ratio of 2: the window is drawn in its usual coordinates
                // but with sharper detail.
                QImage picture(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
                picture.setDevicePixelRatio(2);
                picture.fill(Qt::transparent);
                window->render(&picture);
                const QString name = QStringLiteral("crop-%1-%2-%3.png")
                                         .arg(files.size() == 1 ? "one" : "several")
                                         .arg(lang == Lang::ko   ? "ko"
                                              : lang == Lang::en ? "en"
                                                                 : "ja")
                                         .arg(scheme == ColorScheme::dark ? "dark" : "light");
                ASSERT_TRUE(picture.save(folder + "/" + name));
                // Read in image pixels, so this is 2 points in from the corner. An exact match
                // also shows that the ground is painted right up to there and not left
                // transparent.
                EXPECT_EQ(picture.pixel(4, 4), Win::base.resolve(scheme).rgba());
            }
    }
}
