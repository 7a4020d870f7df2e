/*
 * Builds mail links whose subject and body survive as exactly two fields, and opens the feedback
 * one. The feedback and request functions compose plain text, passing the request's free text
 * through clean(), and give it to link(). link() encodes everything, shortens the body if the
 * result is too long, and parses the link back before returning it. Lengths are measured in two
 * ways: readers' characters for elements, encoded bytes for the link.
 */
#include "Mails.h"

#include "FileSizeText.h"
#include "VersionText.h"
#include "engine/LS.h"
#include "platform/AppInfo.h"
#include "platform/desktop/Workspace.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>
#include <QUrlQuery>

#include <vector>

namespace Mails {

namespace {

// Items beyond these counts are dropped without a mark.
constexpr qsizetype listedFormats = 8;
constexpr qsizetype listedErrors = 6;

const QString ellipsis = QStringLiteral("…");

bool isControl(char32_t c) {
    // Covers the C0 range, DEL and the C1 range. Tabs and carriage returns go too, so "\r\n"
    // becomes "\n".
    return (c < 0x20 && c != U'\n') || (c >= 0x7f && c < 0xa0);
}

// The offsets where characters (a letter with its marks, an emoji sequence) end.
std::vector<qsizetype> characterEnds(const QString& text) {
    // The ends are offsets in UTF-16 units, ready for left(): the first n characters of the text
    // are left(ends[n - 1]).
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
        ends.push_back(at);
    return ends;
}

QByteArray encodedLink(const QString& address, const QString& subject, const QString& body) {
    // Separators such as "&", "=", "?" and "#" are encoded inside the values, so the only raw ones
    // are those written here. The address keeps "@" and "+" readable.
    return QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(address, "@+") +
           QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(subject) + QByteArrayLiteral("&body=") +
           QUrl::toPercentEncoding(body);
}

QStringList cleaned(const QStringList& items, qsizetype count) {
    QStringList kept;
    for (const QString& item : items.mid(0, count))
        kept.append(clean(item, elementLimit));
    return kept;
}

} // namespace

QString clean(const QString& text, int limit) {
    QString kept;
    kept.reserve(text.size());
    // Walks whole code points, so a surrogate pair is never split. Controls go before the
    // measuring and do not use up the limit.
    for (const char32_t c : text.toUcs4())
        if (!isControl(c)) kept.append(QString::fromUcs4(&c, 1));
    const std::vector<qsizetype> ends = characterEnds(kept);
    if (static_cast<qsizetype>(ends.size()) <= limit) return kept;
    // The ellipsis counts as one of the characters kept.
    return (limit > 1 ? kept.left(ends[static_cast<std::size_t>(limit - 2)]) : QString()) + ellipsis;
}

QUrl link(const QString& address, const QString& subject, const QString& body) {
    QString shortBody = body;
    QByteArray encoded = encodedLink(address, subject, shortBody);
    if (encoded.size() > linkLimit) {
        // The body gives way, a character at a time from its end, as much as the link needs.
        const std::vector<qsizetype> ends = characterEnds(body);
        // Binary search for the largest number of leading characters that still fits together with
        // the ellipsis. It works because a longer prefix never encodes shorter. The limit counts
        // encoded bytes: a Hangul syllable is three UTF-8 bytes and so takes nine here.
        qsizetype low = 0, high = static_cast<qsizetype>(ends.size());
        while (low < high) {
            // Rounded up so that the range shrinks each time: with low 3 and high 4, rounding down
            // would try 3 again and never end.
            const qsizetype middle = (low + high + 1) / 2;
            const QString candidate = body.left(ends[static_cast<std::size_t>(middle - 1)]) + ellipsis;
            if (encodedLink(address, subject, candidate).size() <= linkLimit)
                low = middle;
            else
                high = middle - 1;
        }
        // When not even one character fits, the body is the ellipsis alone. A very long subject
        // can still leave the link over the limit, which the last test catches.
        shortBody = (low > 0 ? body.left(ends[static_cast<std::size_t>(low - 1)]) : QString()) + ellipsis;
        encoded = encodedLink(address, subject, shortBody);
    }
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    // Reads the link back as a mail program would: anything but one subject followed by one body
    // is given up for the bare address.
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const bool exact = items.size() == 2 && items[0].first == QLatin1String("subject") &&
                       items[1].first == QLatin1String("body");
    if (url.isValid() && exact && encoded.size() <= linkLimit) return url;
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(address, "@+"));
}

QString feedbackSubject() {
    return L("Kelvara 피드백");
}

QString feedbackBody() {
    const QStringList lines{
        QStringLiteral("안녕하세요, Kelvara을 만든 개발자입니다."),
        QStringLiteral("Kelvara을 사용해 주셔서 감사합니다."),
        QString(),
        QStringLiteral("써 보시면서 느낀 점을 자유롭게 적어 주세요."),
        QStringLiteral("좋았던 점도, 아쉬웠던 점도 모두 큰 도움이 됩니다."),
        QString(),
        QStringLiteral("모든 메일에 답장드리고 있습니다."),
        QString(),
        QString(),
        QString(),
        QStringLiteral("—"),
        QStringLiteral("Kelvara ") + VersionText::version() + QStringLiteral(" (빌드 ") +
            VersionText::build() + QStringLiteral(") · ") + VersionText::system(),
    };
    return lines.join(QLatin1Char('\n'));
}

QUrl feedback() {
    return link(AppInfo::current().feedbackAddress(), feedbackSubject(), feedbackBody());
}

QString requestSubject(const ImprovementRequest& request) {
    return L(LS::format("[Kelvara 개선 요청] %@", clean(request.subject, elementLimit)));
}

QString requestBody(const ImprovementRequest& request) {
    QStringList lines;
    lines.append(L(LS::format("막힌 곳: %@", clean(request.stage, elementLimit))));
    lines.append(L("파일 포맷: ") + cleaned(request.formats, listedFormats).join(QStringLiteral(", ")));
    lines.append(L(LS::format("파일 크기: %@ · %@개", FileSizeText::of(request.bytes), request.count)));
    // Without errors the line is left out, not written empty.
    if (!request.errors.isEmpty())
        lines.append(L("오류: ") + cleaned(request.errors, listedErrors).join(QStringLiteral(" / ")));
    // The system's name and version stand where three version numbers stood; the architecture
    // is the real one.
    lines.append(L(LS::format("Kelvara %@ (빌드 %@) · macOS %@.%@.%@ · %@", VersionText::version(),
                              VersionText::build(), VersionText::system(), QString(), QString(),
                              VersionText::architecture())));
    return lines.join(QLatin1Char('\n'));
}

QUrl request(const ImprovementRequest& request) {
    return link(AppInfo::current().feedbackAddress(), requestSubject(request), requestBody(request));
}

bool openFeedback() {
    const QString address = AppInfo::current().feedbackAddress();
    if (!address.isEmpty()) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(address);
    }
    Workspace::current().open(feedback());
    // Tells whether an address was copied, not whether a mail program opened.
    return !address.isEmpty();
}

} // namespace Mails
