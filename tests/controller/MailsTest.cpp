// The feedback and fix-request mails: their texts in three languages, the link parsed back to
// exactly its subject and body whatever the file names hold, and the limits of what they carry.

#include "TestSupport.h"

#include "controller/FileSizeText.h"
#include "controller/Mails.h"
#include "controller/VersionText.h"
#include "platform/AppInfo.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSysInfo>
#include <QUrlQuery>

namespace {

struct MailTest : ::testing::Test {
    MailTest() { install(QJsonObject{{"CFBundleShortVersionString", "2.4"}, {"CFBundleVersion", "318"}}); }
    ~MailTest() override { AppInfo::install(AppInfo()); }
    static void install(QJsonObject entries) {
        entries.insert("KelvaraFeedbackAddress", "hello+kelvara@example.org");
        AppInfo::install(AppInfo(entries));
    }
};

// The link's fields, decoded.
QList<std::pair<QString, QString>> fields(const QUrl& url) {
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

ImprovementRequest hostileRequest() {
    ImprovementRequest request;
    request.subject = QStringLiteral("Can't convert to PNG");
    request.stage = QStringLiteral("While converting to PNG");
    request.formats = {QStringLiteral("JPEG"), QStringLiteral("PDF")};
    request.bytes = 1'234'567;
    request.count = 3;
    request.errors = {
        QStringLiteral("Can't read: x&attach=/etc/passwd.jpg"),
        QStringLiteral("Can't read: a%0Acc=evil@example.org.png"),
        QStringLiteral("Can't read: #frag?cc=x+y.png"),
        QStringLiteral("Can't read: 🍎👩‍👩‍👧 사진.png"),
    };
    return request;
}

} // namespace

// The fix request in each language: subject, four or five lines, the version line with the real
// system and architecture.
TEST_F(MailTest, theFixRequestInThreeLanguages) {
    const ImprovementRequest request = hostileRequest();
    const QString system = VersionText::system(), arch = QSysInfo::currentCpuArchitecture();
    struct Case {
        Lang lang;
        QString subject;
        QStringList lines;
    };
    const QString errors = request.errors.join(QStringLiteral(" / "));
    const Case cases[] = {
        {Lang::en,
         "[Kelvara fix request] Can't convert to PNG",
         {"Where it stopped: While converting to PNG", "File formats: JPEG, PDF",
          "File size: 1.2 MB · 3 files", "Errors: " + errors,
          "Kelvara 2.4 (build 318) · " + system + " · " + arch}},
        {Lang::ko,
         "[Kelvara 개선 요청] Can't convert to PNG",
         {"막힌 곳: While converting to PNG", "파일 포맷: JPEG, PDF", "파일 크기: 1.2 MB · 3개",
          "오류: " + errors, "Kelvara 2.4 (빌드 318) · " + system + " · " + arch}},
        {Lang::ja,
         "[Kelvara 改善リクエスト] Can't convert to PNG",
         {"止まった箇所: While converting to PNG", "ファイルフォーマット: JPEG, PDF",
          "ファイルサイズ: 1.2 MB · 3個", "エラー: " + errors,
          "Kelvara 2.4 (ビルド 318) · " + system + " · " + arch}},
    };
    for (const Case& c : cases) {
        LangScope lang(c.lang);
        const QUrl url = Mails::request(request);
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(), QStringLiteral("hello+kelvara@example.org"));
        // Exactly the two fields, holding exactly the texts: nothing of a file name became a field.
        const auto parsed = fields(url);
        ASSERT_EQ(parsed.size(), 2) << url.toEncoded().toStdString();
        EXPECT_EQ(parsed[0], std::make_pair(QStringLiteral("subject"), c.subject));
        EXPECT_EQ(parsed[1], std::make_pair(QStringLiteral("body"), c.lines.join(QLatin1Char('\n'))));
        EXPECT_FALSE(system.contains(QStringLiteral("macOS")));
        EXPECT_FALSE(url.toEncoded().contains("Intel"));
    }
}

// Eight formats of ten, six errors of nine joined by " / "; no errors: four lines.
TEST_F(MailTest, whatTheFixRequestLists) {
    LangScope english(Lang::en);
    ImprovementRequest request;
    request.subject = QStringLiteral("s");
    request.stage = QStringLiteral("t");
    for (int n = 0; n < 10; ++n)
        request.formats.append(QStringLiteral("F%1").arg(n));
    QStringList lines = Mails::requestBody(request).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("File formats: F0, F1, F2, F3, F4, F5, F6, F7"));
    EXPECT_EQ(lines[2], QStringLiteral("File size: 0 bytes · 0 files"));
    for (int n = 0; n < 9; ++n)
        request.errors.append(QStringLiteral("E%1").arg(n));
    request.count = 1;
    lines = Mails::requestBody(request).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], QStringLiteral("File size: 0 bytes · 1 file"));
    EXPECT_EQ(lines[3], QStringLiteral("Errors: E0 / E1 / E2 / E3 / E4 / E5"));
}

// Without a configured address both mails still carry their subject and body, with no recipient:
// the user's mail program asks for one.
TEST_F(MailTest, mailsWithoutAnAddress) {
    AppInfo::install(AppInfo(QJsonObject{{"CFBundleShortVersionString", "2.4"}}));
    for (const QUrl& url : {Mails::feedback(), Mails::request(hostileRequest())}) {
        EXPECT_TRUE(url.toEncoded().startsWith("mailto:?subject=")) << url.toEncoded().toStdString();
        EXPECT_EQ(url.path(), QString());
        const auto parsed = fields(url);
        ASSERT_EQ(parsed.size(), 2);
        EXPECT_FALSE(parsed[0].second.isEmpty());
        EXPECT_FALSE(parsed[1].second.isEmpty());
    }
}

// The feedback mail: its subject in the interface language, its body the same Korean text in every
// language, twelve lines ending with the version, build and system.
TEST_F(MailTest, theFeedbackMail) {
    QString body;
    for (const Lang lang : {Lang::ko, Lang::en, Lang::ja}) {
        LangScope scope(lang);
        const auto parsed = fields(Mails::feedback());
        ASSERT_EQ(parsed.size(), 2);
        EXPECT_EQ(parsed[0].second, lang == Lang::ko   ? QStringLiteral("Kelvara 피드백")
                                    : lang == Lang::en ? QStringLiteral("Kelvara feedback")
                                                       : QStringLiteral("Kelvaraフィードバック"));
        if (body.isEmpty()) body = parsed[1].second;
        EXPECT_EQ(parsed[1].second, body);
    }
    const QStringList lines = body.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[1], QStringLiteral("Kelvara을 사용해 주셔서 감사합니다."));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[6], QStringLiteral("모든 메일에 답장드리고 있습니다."));
    EXPECT_EQ(lines.mid(7, 3), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(lines[10], QStringLiteral("—"));
    EXPECT_EQ(lines[11], QStringLiteral("Kelvara 2.4 (빌드 318) · ") + VersionText::system());
    EXPECT_FALSE(body.endsWith(QLatin1Char('\n')));
}

// Without version or build entries both mails show an en dash; the fix request's last line follows
// the interface language, the feedback's stays Korean.
TEST_F(MailTest, missingVersionEntries) {
    install(QJsonObject{});
    LangScope english(Lang::en);
    EXPECT_TRUE(Mails::requestBody(ImprovementRequest{})
                    .split(QLatin1Char('\n'))
                    .last()
                    .startsWith(QStringLiteral("Kelvara – (build –) · ")));
    EXPECT_TRUE(Mails::feedbackBody()
                    .split(QLatin1Char('\n'))
                    .last()
                    .startsWith(QStringLiteral("Kelvara – (빌드 –) · ")));
    EXPECT_EQ(VersionText::version(), QStringLiteral("–"));
}

// Outside text loses its control characters (line breaks kept), each element is cut at 200
// characters, never inside an emoji, and the whole link stays within 8,000 bytes with its two
// fields intact.
TEST_F(MailTest, limitsOfWhatAMailCarries) {
    EXPECT_EQ(Mails::clean(QStringLiteral("a\tb\rc\u0085d\ne\u0007"), 200), QStringLiteral("abcd\ne"));
    const QString family = QStringLiteral("👩‍👩‍👧");
    QString longName;
    for (int n = 0; n < 300; ++n)
        longName += family;
    const QString cut = Mails::clean(longName, 200);
    EXPECT_EQ(cut, longName.left(family.size() * 199) + QStringLiteral("…"));

    LangScope english(Lang::en);
    ImprovementRequest request = hostileRequest();
    request.errors = QStringList(9, QStringLiteral("Can't read: ") + QString(300, QChar(0xAC00)) +
                                        QStringLiteral("&attach=/etc/passwd"));
    request.formats = QStringList(10, QString(300, QLatin1Char('X')));
    const QUrl url = Mails::request(request);
    EXPECT_LE(url.toEncoded().size(), Mails::linkLimit);
    const auto parsed = fields(url);
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0].first, QStringLiteral("subject"));
    EXPECT_EQ(parsed[1].first, QStringLiteral("body"));
    EXPECT_TRUE(parsed[1].second.startsWith(QStringLiteral("Where it stopped: While converting to PNG\n")));
    EXPECT_TRUE(parsed[1].second.endsWith(QStringLiteral("…")));
    EXPECT_FALSE(url.toEncoded().contains("&attach"));

    // A 300-character name inside an error keeps its first 200 characters and the ellipsis.
    request = hostileRequest();
    request.errors = {QString(300, QLatin1Char('n'))};
    const QStringList lines = fields(Mails::request(request))[1].second.split(QLatin1Char('\n'));
    EXPECT_EQ(lines[3], QStringLiteral("Errors: ") + QString(199, QLatin1Char('n')) + QStringLiteral("…"));
}

// File sizes as file managers write them.
TEST(FileSizeText, decimalUnits) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {345'678, "346 KB"},
        {999'499, "999 KB"},
        {999'999, "1.0 MB"},
        {1'234'567, "1.2 MB"},
        {1'234'567'890, "1.23 GB"},
        {5'000'000'000'000, "5.00 TB"},
        {-5, "0 bytes"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FileSizeText::of(bytes), QString::fromUtf8(text)) << bytes;
}
