// Local paths from outside URLs and command-line arguments: only local files get through.

#include "platform/FileUrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

// Runs each URL through localPath() and expects a path only for the file scheme with an empty host
// or localhost. Percent escapes are decoded once: "100%25%23x" becomes "100%#x". An encoded zero
// byte, a query or a relative path gives nothing.
TEST(FileUrl, onlyFileUrlsWithoutAnotherHostNameLocalFiles) {
    struct Case {
        const char* url;
        std::optional<QString> path;
    };
    const Case cases[] = {
        {"file:///tmp/a.png", QStringLiteral("/tmp/a.png")},
        {"file://localhost/tmp/a.png", QStringLiteral("/tmp/a.png")},
        {"FILE:///tmp/%ED%95%9C%20b.png", QStringLiteral("/tmp/한 b.png")},
        {"file:///tmp/100%25%23x.png", QStringLiteral("/tmp/100%#x.png")},
        // Another machine's file would read as a path here.
        {"file://server/share/a.png", std::nullopt},
        {"http://example.com/a.png", std::nullopt},
        {"sftp://host/a.png", std::nullopt},
        {"smb://host/a.png", std::nullopt},
        {"file:///tmp/a%00b.png", std::nullopt},
        {"file:relative.png", std::nullopt},
        {"file:///tmp/a.png?x=1", std::nullopt},
        {"", std::nullopt},
        {"not a url", std::nullopt},
    };
    // StrictMode keeps QUrl from repairing malformed text, so "not a url" arrives as an invalid
    // URL.
    for (const Case& c : cases)
        EXPECT_EQ(FileUrl::localPath(QUrl(QString::fromUtf8(c.url), QUrl::StrictMode)), c.path) << c.url;
}

TEST(FileUrl, argumentsArePathsOrFileUrls) {
    QTemporaryDir folder;
    const QString here = folder.path();
    // This file really exists, so the argument "http:odd.png" below names something on disk
    // although it starts like a URL.
    QFile named(here + QStringLiteral("/http:odd.png"));
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    struct Case {
        QString argument;
        std::optional<QString> path;
    };
    // Relative arguments are joined to the given folder without being tidied, so "sub/../b.pdf"
    // keeps its dots. Absolute paths ignore the folder, and file URLs follow the same host rule as
    // above.
    const Case cases[] = {
        {QStringLiteral("a.png"), here + QStringLiteral("/a.png")},
        {QStringLiteral("sub/../b.pdf"), here + QStringLiteral("/sub/../b.pdf")},
        {QStringLiteral("/abs/c.jpg"), QStringLiteral("/abs/c.jpg")},
        {QStringLiteral("file:///abs/d%20e.jpg"), QStringLiteral("/abs/d e.jpg")},
        {QStringLiteral("https://example.com/x.png"), std::nullopt},
        {QStringLiteral("file://elsewhere/x.png"), std::nullopt},
        // A file whose name looks like a URL is still a file.
        {QStringLiteral("http:odd.png"), here + QStringLiteral("/http:odd.png")},
        {QString(), std::nullopt},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileUrl::fromArgument(c.argument, here), c.path) << qPrintable(c.argument);
}
