// The orb's open panel: Choose takes a selected folder as it is (where folders may be chosen),
// files as they are, and the panel shows files by the image and PDF types of the MIME database.

#include "controller/OpenPanel.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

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

TEST_F(PanelTest, theTypesShown) {
    const QString all = OpenPanel::nameFilter(OpenPanel::Kind::filesAndFolders);
    const QString images = OpenPanel::nameFilter(OpenPanel::Kind::images);
    for (const char* pattern :
         {"*.jpg", "*.jpeg", "*.png", "*.heic", "*.webp", "*.tiff", "*.gif", "*.bmp", "*.svg"}) {
        EXPECT_TRUE(all.split(QRegularExpression("[ ()]")).contains(QLatin1String(pattern))) << pattern;
        EXPECT_TRUE(images.split(QRegularExpression("[ ()]")).contains(QLatin1String(pattern))) << pattern;
    }
    EXPECT_TRUE(all.contains(QLatin1String("*.pdf ")) || all.contains(QLatin1String("*.pdf)")));
    EXPECT_FALSE(images.contains(QLatin1String("*.pdf")));
    EXPECT_FALSE(all.contains(QLatin1String("*.txt")));
    EXPECT_FALSE(all.contains(QLatin1String("*.mp4")));
}
