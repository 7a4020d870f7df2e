// The introduction page's only sandbox rule: which requests the page may make. A table of local
// page files, links and paths out of the folder, and other schemes, such as where a redirect to
// the network would lead.

#include "intro/IntroRequestFilter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace {

void write(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(IntroRequestFilter, allowsOnlyFilesInsideThePagesFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString pages = root.filePath("intro");
    for (const char* name : {"intro/intro-en.html", "intro/intro.css", "intro/intro.js",
                             "intro/fonts/a.woff2", "intro-evil/page.html", "secret.txt"})
        write(root.filePath(name));
    ASSERT_TRUE(QFile::link(root.filePath("secret.txt"), root.filePath("intro/outside-link.txt")));
    ASSERT_TRUE(QFile::link(root.filePath("intro/intro.css"), root.filePath("intro/inside-link.css")));
    ASSERT_TRUE(QFile::link(root.path(), root.filePath("intro/up")));
    // The folder given through a link of its own is the same folder.
    ASSERT_TRUE(QFile::link(pages, root.filePath("pages-link")));

    const IntroRequestFilter filter(root.filePath("pages-link"));
    const QString folderUrl = QUrl::fromLocalFile(pages).toString();
    const struct {
        const char* what;
        QString url;
        bool allowed;
    } cases[] = {
        {"a page", folderUrl + "/intro-en.html", true},
        {"a page with a fragment and a query", folderUrl + "/intro-en.html?x=1#update=2.0", true},
        {"a style sheet", folderUrl + "/intro.css", true},
        {"a file in a subfolder", folderUrl + "/fonts/a.woff2", true},
        {"a link to a file inside", folderUrl + "/inside-link.css", true},
        {"the page through the folder's link",
         QUrl::fromLocalFile(root.filePath("pages-link/intro.js")).toString(), true},
        {"the folder itself", folderUrl, false},
        {"the folder with a slash", folderUrl + "/", false},
        {"a missing file", folderUrl + "/missing.html", false},
        {"a path out of the folder", folderUrl + "/../secret.txt", false},
        {"an encoded path out of the folder", folderUrl + "/%2E%2E/secret.txt", false},
        {"a link out of the folder", folderUrl + "/outside-link.txt", false},
        {"a file behind a link to the parent", folderUrl + "/up/secret.txt", false},
        {"a folder whose name starts alike",
         QUrl::fromLocalFile(root.filePath("intro-evil/page.html")).toString(), false},
        {"a file elsewhere", "file:///etc/passwd", false},
        {"a file on another host",
         "file://example.com" + QUrl::fromLocalFile(pages).path() + "/intro-en.html", false},
        // Where a redirect leads is asked as a request of its own; a page file never redirects.
        {"a local server", "http://127.0.0.1:8080/intro-en.html", false},
        {"the network", "https://example.com/intro.js", false},
        {"a web socket", "wss://example.com/", false},
        {"a data address", "data:text/html,<script>alert(1)</script>", false},
        {"a blob", "blob:file:///00000000-0000-0000-0000-000000000000", false},
        {"a resource of the program", "qrc:/OrbGlyph.svg", false},
        {"about:blank", "about:blank", false},
        {"a file-system address", "filesystem:file:///temporary/x", false},
        {"a relative address", "intro-en.html", false},
        {"no address", QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter.allows(QUrl(c.url)), c.allowed) << c.what << ": " << c.url.toStdString();
}

// A folder that does not exist allows nothing, not even what would lie in it.
TEST(IntroRequestFilter, aMissingFolderAllowsNothing) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const IntroRequestFilter filter(root.filePath("gone"));
    EXPECT_FALSE(filter.allows(QUrl::fromLocalFile(root.filePath("gone/intro-en.html"))));
    EXPECT_FALSE(filter.allows(QUrl::fromLocalFile(root.filePath("other.html"))));
}
