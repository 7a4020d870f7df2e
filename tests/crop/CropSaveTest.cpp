/*
 * Drives whole saves of the crop window on real image files in a temporary folder, with sounds,
 * revealed files and alerts recorded instead of shown. A test opens a session, changes a frame or
 * a typed size and calls save(), which returns while the work is still going on. It therefore
 * waits for the save to end before it looks at the files and at what the fixture recorded. The
 * last checks of the alert's wording need no session and call CropAlert directly.
 */
#include "crop/CropAlert.h"
#include "crop/CropController.h"
#include "crop/CropSession.h"

#include "engine/SaveLocation.h"
#include "platform/UserSettings.h"

#include "Fixtures.h"
#include "TestSupport.h"
#include "doubles/FakeSounds.h"
#include "doubles/FakeWorkspace.h"
#include "doubles/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// A window that counts how often it was closed.
class CountedWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        QWidget::closeEvent(event);
    }
};

struct Alert {
    CropAlert::Style style;
    QString title;
    QString text;
};

class Save : public ::testing::Test {
protected:
    Save() {
        // The handler is global and points to this fixture, so the destructor has to take it out
        // again before the recorded alerts are gone.
        CropAlert::replace([this](CropAlert::Style style, const QString& title, const QString& text) {
            alerts.push_back({style, title, text});
        });
    }
    ~Save() override { CropAlert::replace({}); }

    ScopedDefaults defaults;
    // The alert titles and texts are compared in English.
    LangScope english{Lang::en};
    VirtualScheduler time;
    FakeSounds sounds;
    FakeWorkspace workspace;
    QTemporaryDir dir;
    std::vector<Alert> alerts;
    std::vector<QStringList> saved;
    CountedWindow window;
    const int& closes = window.closes;

    QString at(const QString& name) const { return dir.path() + "/" + name; }
    static QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

    // Draws an 80×60 image for a name only if no file is there yet, so a test can put its own
    // image in place first. The files must be readable at this point, because their sizes are
    // taken here.
    std::shared_ptr<CropSession> open(const QStringList& names) {
        std::vector<CropSession::Item> items;
        for (const QString& name : names) {
            if (!QFileInfo::exists(at(name))) Fixtures::image(at(name), 80, 60);
            items.push_back({at(name), *CropSession::orientedSize(at(name))});
        }
        auto session = CropSession::create(std::move(items));
        // The callback adds one list of paths for a save that wrote something. A save in which
        // every image failed leaves the list empty.
        new CropController(*session, &window, [this](const QStringList& w) { saved.push_back(w); });
        return session;
    }
    // Frames are fractions of the image, so an 80×60 image is cut to 40×60. The frame is written
    // directly, without going through the session's setters.
    void cropLeftHalf(CropSession& session, int item) {
        const_cast<QRectF&>(session.rects()[size_t(item)]) = QRectF(0, 0, 0.5, 1);
    }
};

JobMessage warning(const QString& text) {
    return JobMessage::warning(ConversionError::cannotFit("/x", 1000), text);
}
// The text is replaced after the error is set, so a message's kind and its wording can be varied
// independently.
JobMessage failure(const QString& text) {
    JobMessage message = JobMessage::failure(ConversionError::unreadable("/x"));
    message.text = text;
    return message;
}

} // namespace

TEST_F(Save, nothingChangedBeepsAndKeepsTheWindow) {
    auto session = open({"a.png"});
    session->save();
    EXPECT_EQ(sounds.beeps, 1);
    EXPECT_FALSE(session->saving());
    EXPECT_EQ(closes, 0);
}

TEST_F(Save, writesTheChangedImagesClosesRevealsAndSoundsOnce) {
    auto session = open({"a.png", "b.png", "c.jpg"});
    cropLeftHalf(*session, 0);
    cropLeftHalf(*session, 2);
    session->save();
    EXPECT_TRUE(session->saving());
    // A second save during the first is refused with a beep and starts nothing, hence the single
    // list and the single close below.
    session->save();
    EXPECT_EQ(sounds.beeps, 1);
    ASSERT_TRUE(eventually([&] { return !session->saving(); }));
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], QStringList({at("a (cropped).png"), at("c (cropped).jpg")}));
    EXPECT_EQ(workspace.revealed, std::vector<QStringList>{saved[0]});
    EXPECT_EQ(sounds.played, std::vector<SystemSound>{SystemSound::pop});
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(QFileInfo::exists(at("b (cropped).png")));
}

TEST_F(Save, theLastTypedSizeAndTheSaveFolderAreUsed) {
    QDir(dir.path()).mkdir("out");
    ASSERT_TRUE(SaveLocation::set(at("out")));
    auto session = open({"a.png"});
    session->setRatio(CropRatio::custom);
    session->setWidthText("40");
    // Saved before the pause has passed: the typed width counts all the same.
    session->save();
    ASSERT_TRUE(eventually([&] { return !session->saving(); }));
    ASSERT_EQ(saved.size(), 1u);
    // Only the width is typed, so the height follows the 80×60 frame: 40 × 60 / 80 = 30. An empty
    // field is stored as 0.
    EXPECT_EQ(saved[0], QStringList({at("out/a (40×30).png")}));
    EXPECT_EQ(UserSettings::cropSize.stored(), (QVariantList{qint64(40), qint64(0)}));
}

// The result line's size is the size of the file the save writes: the frame widened to whole
// pixels, then the typed size.
TEST_F(Save, theResultSizeIsTheWrittenSize) {
    // Odd sides make most frames end between pixels, so a wrong rounding shows in the result.
    Fixtures::image(at("odd.png"), 1001, 777);
    struct Case {
        CropRatio ratio;
        QString width, height;
        std::optional<QRectF> frame;
        QSize expected;
    };
    // Frames are centred and widened outwards. For 4:5 the width is 777 × 4 / 5 = 621.6, running
    // from 189.7 to 811.3, which widens to 189 to 812, or 623 pixels. In the last case the frame
    // widens to 335×389 first, and a height of 100 then gives 335 × 100 / 389 = 86.
    const Case cases[] = {
        {CropRatio::portrait45, {}, {}, {}, {623, 777}},
        {CropRatio::wide169, {}, {}, {}, {1001, 565}},
        {CropRatio::portrait34, {}, {}, {}, {583, 777}},
        {CropRatio::square, {}, {}, {}, {777, 777}},
        {CropRatio::free, {}, {}, QRectF(0.1234, 0.3001, 0.3333, 0.4999), {335, 389}},
        {CropRatio::custom, "500", {}, {}, {500, 388}},
        {CropRatio::custom, {}, "100", QRectF(0.1234, 0.3001, 0.3333, 0.4999), {86, 100}},
    };
    for (const Case& c : cases) {
        auto session = open({"odd.png"});
        session->setRatio(c.ratio);
        session->setWidthText(c.width);
        session->setHeightText(c.height);
        // Applies the typed text at once, as the test's clock is never moved on. The frame is
        // written after it, so the result is worked out from exactly that frame.
        session->applySize();
        if (c.frame) const_cast<QRectF&>(session->rects()[0]) = *c.frame;
        const QSize promised = session->resultSize();
        EXPECT_EQ(promised, c.expected) << CropRatios::toString(c.ratio).toStdString();
        saved.clear();
        session->save();
        ASSERT_TRUE(eventually([&] { return !session->saving(); }));
        ASSERT_EQ(saved.size(), 1u);
        ASSERT_EQ(saved[0].size(), 1);
        EXPECT_EQ(QImageReader(saved[0][0]).size(), promised) << CropRatios::toString(c.ratio).toStdString();
    }
}

TEST_F(Save, failuresGoOnToTheNextImageAndAreListedInTheAlert) {
    auto session = open({"gone.png", "a.png"});
    cropLeftHalf(*session, 0);
    cropLeftHalf(*session, 1);
    // Removed only after the session has read its size, so the failure happens during the save. It
    // is the first of the two images, which shows that the save carries on after an error.
    QFile::remove(at("gone.png"));
    session->save();
    ASSERT_TRUE(eventually([&] { return !session->saving(); }));
    EXPECT_EQ(saved, std::vector<QStringList>{{at("a (cropped).png")}});
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].style, CropAlert::Style::warning);
    EXPECT_EQ(alerts[0].title, "Some files couldn't be cropped");
    EXPECT_EQ(alerts[0].text, "Can't read: gone.png");
}

TEST_F(Save, whenEverythingFailsTheWindowClosesWithTheAlertOnly) {
    auto session = open({"gone.png"});
    cropLeftHalf(*session, 0);
    QFile::remove(at("gone.png"));
    session->save();
    ASSERT_TRUE(eventually([&] { return !session->saving(); }));
    // The window closes even though nothing was written, but there is no sound, no reveal and no
    // saved list.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_TRUE(workspace.revealed.empty());
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(Save, anOutputOverThePixelLimitIsRefusedBeforeTheSave) {
    auto session = open({"a.png"});
    session->setRatio(CropRatio::custom);
    session->setWidthText("20000");
    session->setHeightText("20000");
    // 20000 × 20000 is 400 million pixels and is refused, while 20000 × 15000, or 300 million, is
    // accepted below.
    EXPECT_TRUE(session->isOversized());
    session->save();
    EXPECT_EQ(sounds.beeps, 1);
    EXPECT_FALSE(session->saving());
    session->setHeightText("15000");
    EXPECT_FALSE(session->isOversized());
}

TEST_F(Save, theAlertTellsSizeWarningsByTheirKindAndCountsTheRest) {
    const auto lines = [](int count, bool warnings) {
        std::vector<JobMessage> messages;
        for (int i = 1; i <= count; ++i)
            messages.push_back(warnings ? warning(QString("w%1").arg(i)) : failure(QString("f%1").arg(i)));
        return messages;
    };
    // The size title needs every message to be a size warning. A single failure among them
    // switches to the general title.
    EXPECT_EQ(CropAlert::failureTitle(lines(2, true)), "Some files are larger than the size you set");
    std::vector<JobMessage> mixed = lines(2, true);
    // A failure that reads like a size warning is still a failure.
    mixed.push_back(failure("Can't read: x (smallest 1KB).png"));
    EXPECT_EQ(CropAlert::failureTitle(mixed), "Some files couldn't be cropped");
    // Up to six lines are shown in full. Beyond that the rest is only counted, so 7 messages end
    // in "and 1 more" and 9 in "and 3 more".
    EXPECT_EQ(CropAlert::failureText(lines(6, false)), "f1\nf2\nf3\nf4\nf5\nf6");
    EXPECT_EQ(CropAlert::failureText(lines(7, false)), "f1\nf2\nf3\nf4\nf5\nf6\nand 1 more");
    EXPECT_EQ(CropAlert::failureText(lines(9, true)), "w1\nw2\nw3\nw4\nw5\nw6\nand 3 more");
}

TEST_F(Save, theSessionOutlivesItsWindowUntilTheSaveEnds) {
    auto session = open({"a.png"});
    cropLeftHalf(*session, 0);
    session->save();
    // The window let go of its session meanwhile.
    session.reset();
    // The test's own pointer is empty now, so it waits for the saved list instead of asking the
    // session. The running save has to keep the session alive by itself.
    ASSERT_TRUE(eventually([&] { return saved.size() == 1; }));
    EXPECT_EQ(sounds.played, std::vector<SystemSound>{SystemSound::pop});
}
