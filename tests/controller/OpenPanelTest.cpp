// The orb's open panel: Choose takes a selected folder as it is (where folders may be chosen),
// files as they are, a typed folder opens; the panel shows the types the engine takes, each
// named, and starts where the last one ended or in the Pictures folder.

#include "controller/OpenPanel.h"
#include "Fixtures.h"
#include "TestSupport.h"
#include "engine/InputDetection.h"
#include "engine/LS.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct PanelTest : ::testing::Test {
    PanelTest() {
        QDir(folder.path()).mkpath(QStringLiteral("Album"));
        Fixtures::image(folder.filePath(QStringLiteral("a.png")), 8, 8);
    }
    QString at(const QString& name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

} // namespace

TEST_F(PanelTest, chooseTakesAFolderAsItIs) {
    OpenPanel panel(OpenPanel::Kind::filesAndFolders, QStringLiteral("Choose"), QStringLiteral("Pick"));
    EXPECT_EQ(panel.labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Pick"));
    panel.setDirectory(folder.path());
    panel.selectFile(at(QStringLiteral("Album")));
    panel.accept();
    EXPECT_EQ(panel.result(), QDialog::Accepted);
    EXPECT_EQ(panel.chosen(), QStringList{at(QStringLiteral("Album"))});
}

TEST_F(PanelTest, chooseTakesFiles) {
    OpenPanel panel(OpenPanel::Kind::images, QStringLiteral("Crop"), QString());
    panel.setDirectory(folder.path());
    panel.selectFile(at(QStringLiteral("a.png")));
    panel.accept();
    EXPECT_EQ(panel.result(), QDialog::Accepted);
    EXPECT_EQ(panel.chosen(), QStringList{at(QStringLiteral("a.png"))});
}

// Where only images may be chosen, Choose on a folder opens it.
TEST_F(PanelTest, imagesOnlyOpensAFolder) {
    OpenPanel panel(OpenPanel::Kind::images, QStringLiteral("Crop"), QString());
    panel.setDirectory(folder.path());
    panel.selectFile(at(QStringLiteral("Album")));
    panel.accept();
    EXPECT_NE(panel.result(), QDialog::Accepted);
    EXPECT_TRUE(panel.chosen().isEmpty());
    EXPECT_EQ(panel.directory().absolutePath(), at(QStringLiteral("Album")));
}

// The patterns of a name filter "Name (*.a *.b)".
QStringList patternsOf(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    return filter.mid(open + 1).chopped(1).split(QLatin1Char(' '));
}

// The types shown are those the engine takes, each named; all of them together come first. None
// of the image types the engine refuses (camera raw, Photoshop, drawings) is offered.
TEST_F(PanelTest, theTypesShown) {
    LangScope english(Lang::en);
    const QStringList all = OpenPanel::nameFilters(OpenPanel::Kind::filesAndFolders);
    const QStringList images = OpenPanel::nameFilters(OpenPanel::Kind::images);
    ASSERT_GE(all.size(), 2);
    ASSERT_GE(images.size(), 2);
    EXPECT_TRUE(all.front().startsWith(QLatin1String("Images and PDFs (")));
    EXPECT_TRUE(images.front().startsWith(QLatin1String("Images (")));

    QStringList expected{"*.jpg", "*.jpeg", "*.png", "*.heic", "*.avif", "*.webp", "*.tif", "*.tiff", "*.gif", "*.bmp"};
    if (ImageConverter::svgRenderable()) expected.append(QStringLiteral("*.svg"));
    for (const QString& pattern : expected) {
        EXPECT_TRUE(patternsOf(all.front()).contains(pattern)) << pattern.toStdString();
        EXPECT_TRUE(patternsOf(images.front()).contains(pattern)) << pattern.toStdString();
    }
    EXPECT_TRUE(patternsOf(all.front()).contains(QStringLiteral("*.pdf")));
    EXPECT_FALSE(images.join(' ').contains(QLatin1String("*.pdf")));
    for (const char* refused : {"*.eps.bz2", "*.dwg", "*.cgm", "*.psd", "*.nef", "*.xcf", "*.txt", "*.mp4"})
        EXPECT_FALSE(all.join(' ').contains(QLatin1String(refused))) << refused;

    // Every other filter names one type by its name, never by its patterns alone.
    QStringList shown;
    for (const QString& filter : all.mid(1)) {
        const QString name = filter.left(filter.lastIndexOf(QLatin1Char('('))).trimmed();
        EXPECT_FALSE(name.isEmpty()) << filter.toStdString();
        EXPECT_FALSE(name.contains(QLatin1Char('*'))) << filter.toStdString();
        shown.append(patternsOf(filter));
    }
    EXPECT_EQ(shown, patternsOf(all.front()));
    EXPECT_TRUE(all.contains(QStringLiteral("PNG image (*.png)"))) << all.join('\n').toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("PDF document (*.pdf)"))) << all.join('\n').toStdString();
}

// A folder path typed into the name field and Enter opens that folder; the panel stays.
TEST_F(PanelTest, aTypedFolderOpens) {
    for (const QString& typed : {QStringLiteral("Album"), at(QStringLiteral("Album"))}) {
        OpenPanel panel(OpenPanel::Kind::filesAndFolders, QStringLiteral("Choose"), QStringLiteral("Pick"));
        panel.setDirectory(folder.path());
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setFocus();
        ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(panel.isVisible()) << typed.toStdString();
        EXPECT_NE(panel.result(), QDialog::Accepted) << typed.toStdString();
        EXPECT_TRUE(panel.chosen().isEmpty()) << typed.toStdString();
        EXPECT_EQ(panel.directory().absolutePath(), at(QStringLiteral("Album"))) << typed.toStdString();
        EXPECT_TRUE(field->text().isEmpty());
        panel.reject();
    }
}

// A new panel starts in the user's Pictures folder, then in the folder the last one ended in
// while that exists.
TEST_F(PanelTest, whereItStarts) {
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME"), previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    const QString pictures = home.filePath(QStringLiteral("Pictures"));
    ASSERT_TRUE(QDir().mkpath(pictures));

    // The panels of the tests before ended in folders that are gone by now.
    EXPECT_EQ(OpenPanel::startFolder(), pictures);
    EXPECT_EQ(OpenPanel(OpenPanel::Kind::images, QStringLiteral("Crop"), QString()).directory().absolutePath(),
              pictures);
    {
        OpenPanel panel(OpenPanel::Kind::images, QStringLiteral("Crop"), QString());
        panel.setDirectory(folder.path());
        panel.reject();
    }
    OpenPanel next(OpenPanel::Kind::filesAndFolders, QStringLiteral("Choose"), QStringLiteral("Pick"));
    EXPECT_EQ(next.directory().absolutePath(), folder.path());
    folder.remove();
    EXPECT_EQ(OpenPanel::startFolder(), pictures);
    QDir(pictures).removeRecursively();
    EXPECT_EQ(OpenPanel::startFolder(), home.path());

    qputenv("HOME", previousHome);
    if (previousConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previousConfig);
}
