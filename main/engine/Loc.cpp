/*
 * Turns a message into text of the interface language. The message's key is looked up in a table
 * built from the rows below on first use; the entry found gets the arguments filled in, and
 * English is then corrected for counts of one. A key without an entry falls back to the message's
 * own Korean text. The language is decided once, at the first call of lang, from the environment,
 * the stored configuration and the system's languages, so configure has to run before that;
 * setLang can replace the choice later.
 */
#include "Loc.h"

#include "platform/AppInfo.h"
#include "platform/TestRun.h"

#include <QLocale>
#include <QRegularExpression>

#include <atomic>
#include <mutex>

namespace {

// One catalogue row of UTF-8 literals. The first column must equal LS::key character for
// character, or the lookup misses and Korean is shown. In linuxKorean the second column holds
// replacement Korean and the third is null, so that array may only be read through Row::english.
struct Row {
    const char* korean;
    const char* english;
    const char* japanese;
};

// Korean key, English text, Japanese text. "%@" takes the next argument, "%n$@" argument n.
const Row rows[] = {
    {"Kelvara 찾기", "Find Kelvara", "Kelvaraを探す"},
    {"업데이트 확인 중…", "Checking for Updates…", "アップデートを確認中…"},
    {"업데이트 확인…", "Check for Updates…", "アップデートを確認…"},
    {"Kelvara에 관하여", "About Kelvara", "Kelvaraについて"},
    {"설정…", "Settings…", "設定…"},
    {"파일 선택…", "Choose Files…", "ファイルを選択…"},
    {"마지막 결과 Finder에서 보기", "Show Last Result in File Manager",
     "最後の結果をファイルマネージャで表示"},
    {"바탕화면에 고정", "Keep on Desktop", "デスクトップに固定"},
    {"로그인 시 열기", "Open at Login", "ログイン時に開く"},
    {"피드백 보내기…", "Send Feedback…", "フィードバックを送信…"},
    {"Kelvara 가리기", "Hide Kelvara", "Kelvaraを隠す"},
    {"Kelvara 종료", "Quit Kelvara", "Kelvaraを終了"},
    {"방금 만든 파일 자르기…", "Crop Files Just Made…", "作成したばかりのファイルを切り抜く…"},
    {"이미지 골라 자르기…", "Choose Images to Crop…", "画像を選んで切り抜く…"},
    {"응용 프로그램 폴더로 옮기겠습니까?", "Move Kelvara to the Applications folder?",
     "Kelvaraをアプリケーションフォルダに移動しますか？"},
    {"다운로드 폴더를 정리해도 Kelvara은 그대로 남습니다.",
     "Kelvara stays put even when you clean up your Downloads folder.",
     "ダウンロードフォルダを整理しても、Kelvaraはそのまま残ります。"},
    {"옮기기", "Move", "移動"},
    {"그대로 두기", "Keep Here", "このままにする"},
    {"다시 묻지 않기", "Don't ask again", "今後確認しない"},
    {"옮길 수 없습니다", "Couldn't move Kelvara", "Kelvaraを移動できませんでした"},
    {"Finder에서 Kelvara을 '응용 프로그램' 폴더로 드래그하면 옮길 수 있습니다.\n(%@)",
     "Drag Kelvara into the Applications folder in your file manager to move it.\n(%@)",
     "ファイルマネージャでKelvaraをアプリケーションフォルダにドラッグすると移動できます。\n(%@)"},
    {"포맷 선택", "Choose a format", "フォーマットを選択"},
    {"포맷 위에 놓기", "Drag onto a format", "フォーマットの上にドロップ"},
    {"%@로 변환", "Convert to %@", "%@に変換"},
    {"%@로 변환 · %@", "Convert to %@ · %@", "%@に変換 · %@"},
    {"%@로 변환 · ", "Convert to %@ · ", "%@に変換 · "},
    {"%@ 줄이기", "Shrink %@", "%@を縮小"},
    {"%@ 줄이기 · %@", "Shrink %@ · %@", "%@を縮小 · %@"},
    {"%@ 이하", "Up to %@", "%@以下"},
    {"%@장 자르기", "Crop %@ images", "%@枚を切り抜く"},
    {"%@ · PDF 제외", "%@ · PDFs skipped", "%@ · PDFは除外"},
    {"%@장 → PDF %@개", "%@ images → %@ PDFs", "%@枚 → PDF %@個"},
    {"파일 %@개 → PDF 1개", "%@ files → 1 PDF", "ファイル%@個 → PDF 1個"},
    {"파일 %@개 → PDF %@개", "%@ files → %@ PDFs", "ファイル%@個 → PDF %@個"},
    {"%@쪽 → PDF %@개", "%@ pages → %@ PDFs", "%@ページ → PDF %@個"},
    {"%@쪽 → %@ %@장", "%1$@ pages → %3$@ %2$@ images", "%1$@ページ → %2$@ %3$@枚"},
    {"%@ · %@장 제외", "%@ · %@ skipped", "%@ · %@枚を除外"},
    {"%@ · %@개 제외", "%@ · %@ skipped", "%@ · %@個を除外"},
    {"한 쪽짜리 PDF는 나눌 쪽이 없습니다", "Single-page PDFs have nothing to split",
     "1ページのPDFは分割できません"},
    {"설정에서 용량을 정하면 줄입니다", "Set a size in Settings to shrink",
     "設定でサイズを決めると縮小します"},
    {"합치기", "Merge", "結合"},
    {"나누기", "Split", "分割"},
    {"자르기", "Crop", "切り抜き"},
    {"실패", "Failed", "失敗"},
    {"클릭하면 Finder에서 보기", "Click to show in the file manager", "クリックしてファイルマネージャで表示"},
    {"이미지·PDF·폴더를 여기로 드래그", "Drag images, PDFs or folders here",
     "画像・PDF・フォルダをここへドラッグ"},
    {"클릭하면 파일 선택, 우클릭하면 메뉴", "Click to choose files, right-click for the menu",
     "クリックでファイルを選択、右クリックでメニュー"},
    {"범용", "General", "汎用"},
    {"무손실", "Lossless", "ロスレス"},
    {"고효율", "Efficient", "高効率"},
    {"웹", "Web", "Web"},
    {"인쇄", "Print", "印刷"},
    {"웹·단순", "Web · Simple", "Web・シンプル"},
    {"비압축", "Uncompressed", "非圧縮"},
    {"문서", "Document", "ドキュメント"},
    {"암호가 걸린 PDF입니다", "This PDF is password-protected", "パスワード付きのPDFです"},
    {"3억 화소를 넘는 이미지입니다", "This image is over 300 megapixels", "3億画素を超える画像です"},
    {"열 수 없는 파일입니다", "This file can't be opened", "開けないファイルです"},
    {"바꿀 수 없는 파일입니다", "This file can't be converted", "変換できないファイルです"},
    {"이미지나 PDF가 없는 폴더입니다", "No images or PDFs in this folder", "画像もPDFもないフォルダです"},
    {"%@ 파일은 바꿀 수 없습니다", "%@ files can't be converted", "%@ファイルは変換できません"},
    {"바꿀 수 없는 파일 포맷입니다", "This file format can't be converted",
     "変換できないファイルフォーマットです"},
    {"읽을 수 없는 파일: %@", "Can't read: %@", "読み込めないファイル: %@"},
    {"저장 위치를 만들 수 없음: %@", "Can't create the save location: %@", "保存先を作成できません: %@"},
    {"저장할 수 없음: %@", "Can't save: %@", "保存できません: %@"},
    {"너무 큰 이미지(3억 화소 초과): %@", "Image too large (over 300 megapixels): %@",
     "大きすぎる画像(3億画素超): %@"},
    {"암호가 걸린 PDF: %@", "Password-protected PDF: %@", "パスワード付きPDF: %@"},
    {"%@ 이하로 줄일 수 없음: %@", "Can't get under %@: %@", "%@以下には縮小できません: %@"},
    {"%@ 이하로 줄일 수 없음 (%@): %@", "Can't get under %@ (smallest %@): %@",
     "%@以下には縮小できません(最小 %@): %@"},
    {"이하로 줄일 수 없음 (", " (smallest ", "以下には縮小できません(最小 "},
    {"일부 파일이 정한 용량보다 큽니다", "Some files are larger than the size you set",
     "一部のファイルが設定したサイズを超えています"},
    {"일부 파일을 자를 수 없습니다", "Some files couldn't be cropped",
     "一部のファイルを切り抜けませんでした"},
    {"%@개 파일을 변환할 수 없습니다. %@개는 완료되었습니다.", "%@ files couldn't be converted (%@ done).",
     "%@個のファイルを変換できませんでした。%@個は完了しました。"},
    {"변환할 수 없습니다", "Couldn't convert", "変換できませんでした"},
    {"\n외 %@건", "\nand %@ more", "\nほか%@件"},
    {"%@ 외 %@%@", "%1$@ and %2$@ more", "%1$@ 他%2$@%3$@"},
    {"개", "", "個"},
    {"장", "", "枚"},
    {"자름", "cropped", "切り抜き"},
    {"확인", "OK", "OK"},
    {"취소", "Cancel", "キャンセル"},
    {"개선 요청…", "Request a Fix…", "改善をリクエスト…"},
    {"메일 주소를 복사해 두었습니다", "Email address copied", "メールアドレスをコピーしました"},
    {"저장 위치를 찾을 수 없어 원본 옆에 저장했습니다.",
     "Couldn't find the save location, so it was saved next to the original.",
     "保存先が見つからないため、元のファイルの隣に保存しました。"},
    {"Kelvara 피드백", "Kelvara feedback", "Kelvaraフィードバック"},
    {"[Kelvara 개선 요청] %@", "[Kelvara fix request] %@", "[Kelvara 改善リクエスト] %@"},
    {"Apple 칩", "Apple silicon", "Appleシリコン"},
    {"막힌 곳: %@", "Where it stopped: %@", "止まった箇所: %@"},
    {"파일 포맷: ", "File formats: ", "ファイルフォーマット: "},
    {"파일 크기: %@ · %@개", "File size: %@ · %@ files", "ファイルサイズ: %@ · %@個"},
    {"오류: ", "Errors: ", "エラー: "},
    {"Kelvara %@ (빌드 %@) · macOS %@.%@.%@ · %@", "Kelvara %1$@ (build %2$@) · %3$@ · %6$@",
     "Kelvara %1$@ (ビルド %2$@) · %3$@ · %6$@"},
    {"%@로 바꿀 수 없음", "Can't convert to %@", "%@に変換できません"},
    {"%@로 바꾸는 중", "While converting to %@", "%@に変換中"},
    {"%@ 파일", "%@ files", "%@ファイル"},
    {" 파일", " files", " ファイル"},
    {"알 수 없는 포맷", "Unknown format", "不明なフォーマット"},
    {"알 수 없는 포맷 (확장자 없음)", "Unknown format (no extension)", "不明なフォーマット(拡張子なし)"},
    {"파일을 Kelvara에 끌어다 놓았을 때", "When dropping files on Kelvara",
     "ファイルをKelvaraにドロップしたとき"},
    {"선택", "Choose", "選択"},
    {"이미지·PDF·폴더 선택", "Choose images, PDFs or folders", "画像・PDF・フォルダを選択"},
    {"이미지·PDF", "Images and PDFs", "画像・PDF"},
    {"이미지", "Images", "画像"},
    {"Kelvara 설정", "Kelvara Settings", "Kelvaraの設定"},
    {"메뉴", "Menu", "メニュー"},
    {"칸 %@", "Slot %@", "スロット%@"},
    {"이름", "Name", "名前"},
    {"포맷", "Format", "フォーマット"},
    {"용량", "File size", "ファイルサイズ"},
    {"저장", "Save", "保存"},
    {"저장 위치", "Save to", "保存先"},
    {"원본", "Original", "オリジナル"},
    {"원본 용량", "Original size", "元のサイズ"},
    {"원본 옆", "Next to original", "元のファイルの隣"},
    {"기본 저장 위치", "Default location", "デフォルトの保存先"},
    {"찾을 수 없는 폴더", "Folder not found", "見つからないフォルダ"},
    {"폴더 고르기…", "Choose Folder…", "フォルダを選択…"},
    {"직접 입력…", "Custom…", "カスタム…"},
    {"%@ 최대 용량", "Maximum %@ size", "%@の最大サイズ"},
    {"한 권을 이 크기 이하로 맞춥니다.", "Keeps the whole PDF under this size.",
     "PDF全体をこのサイズ以下に収めます。"},
    {"이 크기 이하로 맞춥니다.", "Keeps each file under this size.",
     "各ファイルをこのサイズ以下に収めます。"},
    {"예: 1.5MB, 300KB", "e.g. 1.5 MB, 300 KB", "例: 1.5MB、300KB"},
    {"합치기 전에 순서 정하기", "Set order before merging", "結合する前に順序を決める"},
    {"PDF 한 권으로 합칠 때 파일 순서를 먼저 정합니다.", "Choose the file order before merging into one PDF.",
     "1つのPDFに結合するとき、先にファイルの順序を決めます。"},
    {"업데이트", "Updates", "アップデート"},
    {"자동 업데이트", "Automatic updates", "自動アップデート"},
    {"새로운 버전을 자동으로 다운로드합니다.", "Downloads new versions automatically.",
     "新しいバージョンを自動的にダウンロードします。"},
    {"사용 통계 보내기", "Share usage statistics", "使用統計を送信"},
    {"Kelvara 개선을 위해 기능과 오류의 횟수만 보냅니다. 파일과 개인정보는 보내지 않습니다.",
     "Sends only feature and error counts to improve Kelvara, never files or personal information.",
     "Kelvaraの改善のため、機能とエラーの回数だけを送信します。ファイルや個人情報は送信しません。"},
    {"지금 설치", "Install Now", "今すぐインストール"},
    {"지금 확인", "Check Now", "今すぐ確認"},
    {"Kelvara %@ 설치가 준비됨", "Kelvara %@ is ready to install",
     "Kelvara %@のインストール準備ができました"},
    {"최신 버전 · %@에 확인됨", "Up to date · checked %@", "最新バージョン · %@に確認済み"},
    {"자르기 · %@", "Crop · %@", "切り抜き · %@"},
    {"비율", "Ratio", "比率"},
    {"크기", "Size", "サイズ"},
    {"자유", "Freeform", "自由"},
    {"크기 지정", "Custom", "サイズを指定"},
    {"결과", "Result", "結果"},
    {"%@장 저장", "Save %@", "%@枚を保存"},
    {"자를 수 있는 이미지가 없습니다", "No images to crop", "切り抜ける画像がありません"},
    {"PDF와 열 수 없는 파일은 자를 수 없습니다.", "PDFs and files that can't be opened can't be cropped.",
     "PDFと開けないファイルは切り抜けません。"},
    {"PDF 합치기", "Merge PDF", "PDFを結合"},
    {"파일 %@개 · %@쪽", "%@ files · %@ pages", "ファイル%@個 · %@ページ"},
    {"%@쪽", "%@ pages", "%@ページ"},
    {"드래그하여 순서 변경", "Drag to reorder", "ドラッグして並べ替え"},
    {"이름순으로 정렬", "Sort by Name", "名前順に並べ替え"},
    {"최신 버전입니다.", "You're up to date.", "最新バージョンです。"},
    {"업데이트를 확인할 수 없습니다. 인터넷 연결을 확인한 다음 다시 시도하십시오.",
     "Couldn't check for updates. Check your internet connection and try again.",
     "アップデートを確認できません。インターネット接続を確認してから、もう一度お試しください。"},
    {"업데이트 내용", "What's New", "アップデート内容"},
    {"설치하면 Kelvara이 다시 열립니다.", "Kelvara will reopen after installing.",
     "インストールするとKelvaraが再び開きます。"},
    {"나중에", "Later", "後で"},
};

// The Korean texts shown in place of those naming the other platform's facilities.
const Row linuxKorean[] = {
    {"마지막 결과 Finder에서 보기", "마지막 결과 파일 관리자에서 보기", nullptr},
    {"Finder에서 Kelvara을 '응용 프로그램' 폴더로 드래그하면 옮길 수 있습니다.\n(%@)",
     "파일 관리자에서 Kelvara을 '응용 프로그램' 폴더로 드래그하면 옮길 수 있습니다.\n(%@)", nullptr},
    {"클릭하면 Finder에서 보기", "클릭하면 파일 관리자에서 보기", nullptr},
    {"Kelvara %@ (빌드 %@) · macOS %@.%@.%@ · %@", "Kelvara %1$@ (빌드 %2$@) · %3$@ · %6$@", nullptr},
};

// What configure leaves for the first call of lang. Both sides hold the lock while they touch the
// other two fields.
struct Configuration {
    std::mutex lock;
    QStringList arguments;
    std::optional<QString> bundleIdentifier;
};

// A function-local static is built on first use, so this works even when called during static
// initialisation.
Configuration& configuration() {
    static Configuration c;
    return c;
}

// The Lang value as an integer, or -1 while none has been chosen.
std::atomic<int> chosen{-1};
// Shared by lang and setLang, so whichever comes first uses it up and the automatic choice can't
// run after an explicit one.
std::once_flag chooseOnce;

// Where an argument landed in the formatted text, counted in QString's UTF-16 units. It lets
// singular tell inserted text from the entry's own words.
struct Span {
    qsizetype start;
    qsizetype length;
};

// printf-style formatting in one pass: "%@" takes the next argument, "%n$@" argument n, "%%"
// gives "%". Arguments are never read as format text; one that is missing shows as nothing.
QString format(const QString& entry, const QStringList& args, std::vector<Span>* spans) {
    QString out;
    out.reserve(entry.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const QChar c = entry[i];
        // A percent sign at the very end has no character after it to examine, so it is copied as
        // it stands.
        if (c != QLatin1Char('%') || i + 1 >= entry.size()) {
            out += c;
            continue;
        }
        const QChar d = entry[i + 1];
        if (d == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Stays negative unless a complete placeholder is recognised; end will be the position of
        // its last character.
        qsizetype index = -1;
        qsizetype end = i + 1;
        if (d == QLatin1Char('@')) {
            // Only the plain form advances the counter. In "%2$@ %@" the first placeholder gives
            // argument 2 and the second gives argument 1.
            index = next++;
        } else if (d.isDigit()) {
            qsizetype j = i + 1;
            int n = 0;
            // The bound stops the number at four digits, so it can't overflow. In a longer run the
            // next character is then a digit instead of "$", and the text is not taken as a
            // placeholder.
            while (j < entry.size() && entry[j].isDigit() && n < 1000)
                n = n * 10 + entry[j++].digitValue();
            if (j + 1 < entry.size() && entry[j] == QLatin1Char('$') && entry[j + 1] == QLatin1Char('@') &&
                n >= 1) {
                // Numbers in the entry start at 1, list indexes at 0. For "%3$@" with i at the
                // percent sign, j stops at i + 2, index becomes 2 and end becomes i + 3.
                index = n - 1;
                end = j + 1;
            }
        }
        // Not a placeholder: only the percent sign is copied here, and the following characters go
        // through the loop as ordinary text.
        if (index < 0) {
            out += c;
            continue;
        }
        const QString value = index < args.size() ? args[index] : QString();
        // Must come before the value is appended, while the output's size is still the value's
        // start.
        if (spans) spans->push_back({out.size(), value.size()});
        out += value;
        // Leaves i on the placeholder's last character; the loop's own increment steps past it.
        i = end;
    }
    return out;
}

// Whether the range is exactly one whole argument, neither part of one nor wider.
bool isSpan(const std::vector<Span>& spans, qsizetype start, qsizetype length) {
    for (const Span& s : spans)
        if (s.start == start && s.length == length) return true;
    return false;
}

// Whether the range shares a character with an argument. Ranges are half-open, so neighbours don't
// count: start 0 with length 1 doesn't touch start 1 with length 3.
bool touchesSpan(const std::vector<Span>& spans, qsizetype start, qsizetype length) {
    for (const Span& s : spans)
        if (start < s.start + s.length && s.start < start + length) return true;
    return false;
}

// English plurals after a count of one: "1 files" → "1 file", also "1 PNG images" → "1 PNG
// image". Only the entry's own words change, and only after an argument that is exactly "1", so
// a file name such as "1 files.png" passed as an argument is never edited.
QString singular(QString text, const std::vector<Span>& spans) {
    // The lookbehind refuses a 1 that ends a longer number, as in "21 files" or "0.1 files". Group
    // 1 is an optional word with its trailing space, group 2 the noun without its "s".
    static const QRegularExpression plural(
        QStringLiteral("(?<![\\d.])1 ((?:[A-Za-z][A-Za-z0-9]* )?)(image|file|PDF|page|day)s\\b"));
    // Positions are gathered first and the letters removed afterwards, because the spans describe
    // the text before any removal.
    std::vector<qsizetype> drop;
    auto matches = plural.globalMatch(text);
    while (matches.hasNext()) {
        const auto m = matches.next();
        // The digit has to be an argument by itself; a 1 written in the entry or lying inside a
        // longer argument is left alone.
        if (!isSpan(spans, m.capturedStart(0), 1)) continue;
        // The word between must be an argument as well, compared without its trailing space. In "5
        // pages → 1 PNG images" the captured "PNG " has length 4, and the span looked for starts
        // at 12 with length 3.
        if (m.capturedLength(1) > 0 && !isSpan(spans, m.capturedStart(1), m.capturedLength(1) - 1)) continue;
        const qsizetype nounStart = m.capturedStart(2);
        const qsizetype nounLength = m.capturedLength(2) + 1;
        // A noun that came in with an argument, even partly, is not the entry's wording and keeps
        // its "s".
        if (touchesSpan(spans, nounStart, nounLength)) continue;
        // The index of the final "s". In "5 pages → 1 PNG images" the noun starts at 16 and is 6
        // long with its "s", which gives 21.
        drop.push_back(nounStart + nounLength - 1);
    }
    // Matches were found from left to right, so removing from the back keeps the remaining,
    // smaller positions valid.
    for (auto it = drop.rbegin(); it != drop.rend(); ++it)
        text.remove(*it, 1);
    return text;
}

// Turns a table entry into the final text. Without arguments only the doubled percent signs are
// undone, so "100%%" becomes "100%". With arguments, format does that itself and also reports the
// spans that singular needs; the other languages skip the plural step.
QString resolve(const QString& entry, const LS& message, bool english) {
    if (message.args.isEmpty()) {
        QString out = entry;
        out.replace(QLatin1String("%%"), QLatin1String("%"));
        return out;
    }
    std::vector<Span> spans;
    const QString out = format(entry, message.args, &spans);
    return english ? singular(out, spans) : out;
}

// The member pointer selects the column, so one builder serves all three tables. If a Korean key
// occurs twice in the range, the later row replaces the earlier one.
QHash<QString, QString> buildTable(const char* Row::*column, const Row* begin, const Row* end) {
    QHash<QString, QString> table;
    for (const Row* row = begin; row != end; ++row)
        table.insert(QString::fromUtf8(row->korean), QString::fromUtf8(row->*column));
    return table;
}

} // namespace

QString toString(Lang lang) {
    switch (lang) {
    case Lang::ko:
        return QStringLiteral("ko");
    case Lang::en:
        return QStringLiteral("en");
    case Lang::ja:
        return QStringLiteral("ja");
    }
    // Reached only by a value outside the enumeration, which gives an empty string.
    return {};
}

std::optional<Lang> langFromString(const QString& text) {
    if (text == QLatin1String("ko")) return Lang::ko;
    if (text == QLatin1String("en")) return Lang::en;
    if (text == QLatin1String("ja")) return Lang::ja;
    return std::nullopt;
}

namespace Loc {

// Despite its general name this is the English table. It is built at the first call, and the
// reference stays valid until the program ends.
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> english =
        buildTable(&Row::english, std::begin(rows), std::end(rows));
    return english;
}

const QHash<QString, QString>& ja() {
    static const QHash<QString, QString> japanese =
        buildTable(&Row::japanese, std::begin(rows), std::end(rows));
    return japanese;
}

// Reads the column named english because linuxKorean keeps its replacement Korean there. It holds
// just the few texts that differ; the others come from the message itself.
const QHash<QString, QString>& koreanOnLinux() {
    static const QHash<QString, QString> korean =
        buildTable(&Row::english, std::begin(linuxKorean), std::end(linuxKorean));
    return korean;
}

// Only the first preference counts, and only by its beginning: "ko-KR" gives Korean, while "fr-FR"
// followed by "ko-KR" gives English. An empty list gives English too.
Lang systemLangFrom(const QStringList& preferredLanguages) {
    const QString first = preferredLanguages.isEmpty() ? QString() : preferredLanguages.first();
    if (first.startsWith(QLatin1String("ko"))) return Lang::ko;
    if (first.startsWith(QLatin1String("ja"))) return Lang::ja;
    return Lang::en;
}

Lang systemLang() {
    return systemLangFrom(QLocale::system().uiLanguages());
}

// The first rule that applies wins: the language variable, then a test run, then the program's own
// identifier, which follows the system. Whatever is left gets Korean. A variable that is set but
// is neither "ko" nor "ja", even an empty one, means English.
Lang choose(const std::optional<QString>& kelvaraLang, const QStringList& arguments,
            const std::optional<QString>& bundleIdentifier, const QStringList& preferredLanguages) {
    if (kelvaraLang) {
        if (*kelvaraLang == QLatin1String("ko")) return Lang::ko;
        if (*kelvaraLang == QLatin1String("ja")) return Lang::ja;
        return Lang::en;
    }
    if (TestRun::requested(arguments)) return Lang::ko;
    if (bundleIdentifier == AppInfo::programIdentifier()) return systemLangFrom(preferredLanguages);
    return Lang::ko;
}

// Call this before the first use of lang. Later calls still store their values, but the language
// has been settled by then and doesn't change.
void configure(const QStringList& arguments, const std::optional<QString>& bundleIdentifier) {
    Configuration& c = configuration();
    std::lock_guard guard(c.lock);
    c.arguments = arguments;
    c.bundleIdentifier = bundleIdentifier;
}

Lang lang() {
    // When several threads ask first at the same time, one makes the choice and the others wait
    // here until it is stored.
    std::call_once(chooseOnce, [] {
        if (chosen.load() >= 0) return;
        std::optional<QString> variable;
        // Being set is tested apart from the value: a variable set to nothing selects English, an
        // unset one lets the later rules decide.
        if (qEnvironmentVariableIsSet("KELVARA_LANG")) variable = qEnvironmentVariable("KELVARA_LANG");
        Configuration& c = configuration();
        std::lock_guard guard(c.lock);
        // The system is asked only where choose could reach its system rule. This condition
        // mirrors the order of rules there, so the two have to change together; otherwise choose
        // may get an empty list and answer English.
        const bool needsSystem = !variable && !TestRun::requested(c.arguments) && c.bundleIdentifier;
        const QStringList preferred = needsSystem ? QLocale::system().uiLanguages() : QStringList();
        chosen.store(static_cast<int>(choose(variable, c.arguments, c.bundleIdentifier, preferred)));
    });
    return static_cast<Lang>(chosen.load());
}

void setLang(Lang lang) {
    // The empty call uses up the flag, so a later lang can't overwrite this choice. If lang is
    // choosing at that moment, this waits for it, and the store below then wins.
    std::call_once(chooseOnce, [] {});
    chosen.store(static_cast<int>(lang));
}

bool english() {
    return lang() == Lang::en;
}

// The table for the chosen language, or null for Korean, whose keys are already the text. The few
// replacements in koreanOnLinux are not reported here; text applies them.
const QHash<QString, QString>* current() {
    switch (lang()) {
    case Lang::ko:
        return nullptr;
    case Lang::en:
        return &table();
    case Lang::ja:
        return &ja();
    }
    return nullptr;
}

// With the key "%@장 자르기" and the argument "3", English finds "Crop %@ images" and returns "Crop 3
// images"; with "1" it returns "Crop 1 image".
QString text(const LS& message, Lang language) {
    const QHash<QString, QString>* entries = nullptr;
    switch (language) {
    case Lang::ko:
        entries = &koreanOnLinux();
        break;
    case Lang::en:
        entries = &table();
        break;
    case Lang::ja:
        entries = &ja();
        break;
    }
    const auto found = entries->constFind(message.key);
    // The usual path for Korean, since koreanOnLinux has few rows. The plain text already contains
    // its values and single percent signs, so it must not go through resolve.
    if (found == entries->constEnd()) return message.plain;
    return resolve(found.value(), message, language == Lang::en);
}

QString text(const LS& message) {
    return text(message, lang());
}

} // namespace Loc
