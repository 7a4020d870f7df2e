/*
 * Pins down how a message held in an LS becomes Korean, English or Japanese text, and how the
 * program picks its language. The catalogue tests walk the English and Japanese tables, both keyed
 * by the Korean wording, and check them against each other. The LS and Resolution tests follow a
 * message from its key and arguments to the finished text. The LanguageChoice tests feed
 * Loc::choose() explicit inputs, so among them only the last depends on the environment the tests
 * run in.
 */
#include "engine/Loc.h"
#include "engine/LS.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

// Placeholders of a text: "%@" counted in order, "%n$@" by number.
QSet<int> placeholders(const QString& text) {
    QSet<int> used;
    int next = 0;
    static const QRegularExpression token(QStringLiteral("%(?:(\\d+)\\$)?@"));
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // A numbered token leaves the counter alone: "%@ %@" gives {1, 2}, and "%3$@ %1$@" gives
        // {1, 3}. Being a set, the result hides order and repeats.
        used.insert(m.captured(1).isEmpty() ? ++next : m.captured(1).toInt());
    }
    return used;
}

QString in(Lang lang, const LS& message) {
    return Loc::text(message, lang);
}

} // namespace

TEST(Catalogue, bothTablesHoldTheSame152Keys) {
    EXPECT_EQ(Loc::table().size(), 152);
    EXPECT_EQ(Loc::ja().size(), 152);
    // With equal sizes, finding every key of one table in the other is enough to prove that both
    // key sets are the same.
    for (auto it = Loc::table().begin(); it != Loc::table().end(); ++it)
        EXPECT_TRUE(Loc::ja().contains(it.key())) << it.key().toStdString();
}

TEST(Catalogue, placeholdersAgreeWithTheirKeys) {
    // Entries may drop or reorder arguments but never reference one the key does not have.
    for (auto it = Loc::table().begin(); it != Loc::table().end(); ++it) {
        const QSet<int> key = placeholders(it.key());
        for (const QString& entry : {it.value(), Loc::ja().value(it.key())}) {
            // This is a subset test. For a key with three tokens, an entry using only {1, 3}
            // passes, while one that mentions %4$@ fails.
            EXPECT_TRUE(key.contains(placeholders(entry)))
                << it.key().toStdString() << " → " << entry.toStdString();
            if (entry.contains(QLatin1Char('$'))) continue; // the telling rows choose their arguments
            EXPECT_EQ(placeholders(entry), key) << it.key().toStdString() << " → " << entry.toStdString();
        }
    }
}

TEST(Catalogue, noJapaneseEntryIsEmpty) {
    for (auto it = Loc::ja().begin(); it != Loc::ja().end(); ++it)
        EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
}

TEST(Catalogue, hintPrefixesHoldInJapanese) {
    // The orb's hint shows the first text and then completes it to the second.
    const auto& ja = Loc::ja();
    // A translation that put the second argument earlier in the sentence would break this, and the
    // hint would change its words instead of growing.
    EXPECT_TRUE(ja.value("%@로 변환 · %@").startsWith(ja.value("%@로 변환 · ")));
    EXPECT_TRUE(ja.value("%@ 줄이기 · %@").startsWith(ja.value("%@ 줄이기")));
    EXPECT_TRUE(Loc::table().value("%@로 변환 · %@").startsWith(Loc::table().value("%@로 변환 · ")));
}

TEST(Catalogue, linuxWordingReplacesTheOtherPlatformsNames) {
    for (Lang lang : {Lang::ko, Lang::en, Lang::ja}) {
        for (const char* key : {"마지막 결과 Finder에서 보기", "클릭하면 Finder에서 보기"})
            EXPECT_FALSE(in(lang, LS(key)).contains("Finder")) << key;
        // The key has three arguments joined by dots for the system version. Here the first
        // carries the whole system name and the other two are empty, so filling the key as it
        // stands would show "macOS Debian GNU/Linux 12.. · x86_64".
        const QString version = in(lang, LS::format("Kelvara %@ (빌드 %@) · macOS %@.%@.%@ · %@", "1.0", "7",
                                                    "Debian GNU/Linux 12", "", "", "x86_64"));
        EXPECT_FALSE(version.contains("macOS")) << version.toStdString();
        EXPECT_TRUE(version.contains("Debian GNU/Linux 12 · x86_64")) << version.toStdString();
    }
}

TEST(LS, literalDoublesPercentInKeyOnly) {
    const LS m("100%");
    // The key is a format string, so a literal percent is doubled there to keep it from starting a
    // token.
    EXPECT_EQ(m.key, "100%%");
    EXPECT_EQ(m.plain, "100%");
    EXPECT_TRUE(m.args.isEmpty());
    EXPECT_EQ(in(Lang::ko, m), "100%");
}

TEST(LS, interpolationBuildsKeyPlainAndArgs) {
    const LS m = LS::format("%@장 자르기", 3);
    EXPECT_EQ(m.key, "%@장 자르기");
    EXPECT_EQ(m.plain, "3장 자르기");
    EXPECT_EQ(m.args, QStringList{"3"});
    // The lookup goes by the key with its token still in place, so one entry serves any count.
    EXPECT_EQ(in(Lang::en, m), "Crop 3 images");

    LS::Parts parts;
    parts.appendLiteral(u"50% ");
    parts.appendInterpolation(QStringLiteral("a%b"));
    const LS built(parts);
    // Only the literal's percent is doubled. The one inside "a%b" belongs to an argument, which
    // the key shows as "%@".
    EXPECT_EQ(built.key, "50%% %@");
    EXPECT_EQ(built.plain, "50% a%b");
}

TEST(Resolution, table) {
    struct Case {
        Lang lang;
        LS message;
        const char* expected;
    };
    // An unknown key falls back to its own text, whereas "개" gives an empty English text.
    // Arguments go in verbatim, so tokens inside a file name are not filled again. The singular
    // follows each noun's own number: 2 and 1 give "2 pages → 1 PNG image", and 11, 21 and 0.1
    // stay plural although they end in 1.
    const Case cases[] = {
        {Lang::en, LS("없는 키"), "없는 키"},
        {Lang::en, LS("취소"), "Cancel"},
        {Lang::ja, LS("취소"), "キャンセル"},
        // A value holding "%" or a format token is shown as it is.
        {Lang::en, LS::format("읽을 수 없는 파일: %@", "50%.png"), "Can't read: 50%.png"},
        {Lang::ja, LS::format("읽을 수 없는 파일: %@", "%@%1$@.png"), "読み込めないファイル: %@%1$@.png"},
        {Lang::ko, LS::format("읽을 수 없는 파일: %@", "50%.png"), "읽을 수 없는 파일: 50%.png"},
        // Reordered and dropped arguments.
        {Lang::en, LS::format("%@쪽 → %@ %@장", 3, "PNG", 3), "3 pages → 3 PNG images"},
        {Lang::ja, LS::format("%@쪽 → %@ %@장", 3, "PNG", 4), "3ページ → PNG 4枚"},
        {Lang::en, LS::format("%@ 외 %@%@", "a.pdf", 2, ""), "a.pdf and 2 more"},
        {Lang::ja, LS::format("%@ 외 %@%@", "a.pdf", 2, "個"), "a.pdf 他2個"},
        {Lang::ko, LS::format("%@ 외 %@%@", "a.pdf", 2, "개"), "a.pdf 외 2개"},
        {Lang::en, LS("개"), ""},
        // English singular after an argument of exactly 1.
        {Lang::en, LS::format("%@장 자르기", 1), "Crop 1 image"},
        {Lang::en, LS::format("%@장 자르기", 11), "Crop 11 images"},
        {Lang::en, LS::format("%@장 자르기", 21), "Crop 21 images"},
        {Lang::en, LS::format("파일 %@개 → PDF 1개", 1), "1 file → 1 PDF"},
        {Lang::en, LS::format("%@장 → PDF %@개", 1, 1), "1 image → 1 PDF"},
        {Lang::en, LS::format("%@쪽 → %@ %@장", 1, "PNG", 1), "1 page → 1 PNG image"},
        {Lang::en, LS::format("%@쪽 → %@ %@장", 2, "PNG", 1), "2 pages → 1 PNG image"},
        // Never inside an argument, such as a file name.
        {Lang::en, LS::format("읽을 수 없는 파일: %@", "1 files.png"), "Can't read: 1 files.png"},
        {Lang::en, LS::format("%@ 외 %@%@", "Scan 1 pages", 2, ""), "Scan 1 pages and 2 more"},
        {Lang::en, LS::format("%@장 자르기", "0.1"), "Crop 0.1 images"},
        // Korean and Japanese results are never touched.
        {Lang::ja, LS::format("읽을 수 없는 파일: %@", "1 files"), "読み込めないファイル: 1 files"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(in(c.lang, c.message), QString::fromUtf8(c.expected)) << c.message.key.toStdString();
}

TEST(Resolution, missingArgumentsShowAsNothing) {
    // Filled by hand to get fewer arguments than the key has tokens, three against one here.
    LS m;
    m.key = "%@ 외 %@%@";
    m.plain = "a.pdf";
    m.args = {"a.pdf"};
    EXPECT_EQ(in(Lang::en, m), "a.pdf and  more");
    EXPECT_EQ(in(Lang::ja, m), "a.pdf 他");
}

TEST(LanguageChoice, table) {
    const QString app = "app.kelvara.prototype";
    struct Case {
        // Optional, because an empty variable and an unset one differ: empty gives English, unset
        // lets the later inputs decide.
        std::optional<QString> variable;
        QStringList arguments;
        std::optional<QString> bundle;
        QStringList preferred;
        Lang expected;
    };
    // The rows fix the order of precedence. A set variable wins, and anything but exactly "ko" or
    // "ja" means English. Next, an argument that is exactly "--qa" gives Korean. Then a bundle
    // that is absent or not the app's own gives Korean. Last comes the preferred list, where
    // {"ja-JP", "ko"} gives Japanese and an empty list gives English.
    const Case cases[] = {
        {QString(""), {}, app, {"ko-KR"}, Lang::en},
        {QString("en"), {}, std::nullopt, {}, Lang::en},
        {QString("KO"), {}, std::nullopt, {}, Lang::en},
        {QString("ko"), {}, app, {"ja-JP"}, Lang::ko},
        {QString("ja"), {"kelvara", "--qa", "/tmp/r"}, std::nullopt, {}, Lang::ja},
        {std::nullopt, {"kelvara", "--qa"}, app, {"ja-JP"}, Lang::ko},
        {std::nullopt, {"kelvara", "--qa=x"}, app, {"ja-JP"}, Lang::ja},
        {std::nullopt, {}, app, {"zh-Hans"}, Lang::en},
        {std::nullopt, {}, app, {"ja-JP", "ko"}, Lang::ja},
        {std::nullopt, {}, app, {"ko"}, Lang::ko},
        {std::nullopt, {}, app, {}, Lang::en},
        {std::nullopt, {}, app, {"C"}, Lang::en},
        {std::nullopt, {}, std::nullopt, {"ja-JP"}, Lang::ko},
        {std::nullopt, {}, QString("org.other"), {"ja-JP"}, Lang::ko},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loc::choose(c.variable, c.arguments, c.bundle, c.preferred), c.expected)
            << c.variable.value_or("(unset)").toStdString() << " " << c.arguments.join(' ').toStdString();
}

TEST(LanguageChoice, rawValues) {
    EXPECT_EQ(langFromString("ja"), Lang::ja);
    // Codes are case-sensitive, in line with "KO" counting as an unknown value in the table above.
    EXPECT_EQ(langFromString("JA"), std::nullopt);
    EXPECT_EQ(toString(Lang::ko), "ko");
}

TEST(LanguageChoice, testProgramsGetKorean) {
    // The variable outranks the other inputs, so a value such as "en" in the caller's shell would
    // fail the Korean expectations below.
    if (qEnvironmentVariableIsSet("KELVARA_LANG")) GTEST_SKIP() << "KELVARA_LANG is set";
    EXPECT_EQ(Loc::lang(), Lang::ko);
    EXPECT_EQ(Loc::current(), nullptr);
    EXPECT_EQ(L("취소"), "취소");
}
