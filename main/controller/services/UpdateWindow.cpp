#include "UpdateWindow.h"

#include "AppUpdater.h"
#include "UpdateView.h"
#include "orb/ScreenCentring.h"
#include "orb/Theme.h"
#include "orb/WindowBackground.h"

#include <QRegularExpression>
#include <QVBoxLayout>

namespace UpdateWindow {

QPointer<QDialog> window;

namespace {

// The character references a note's markup may hold, resolved once its tags are gone.
QString resolveReferences(const QString& text) {
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|lt|gt|quot|apos);"));
    QString out;
    qsizetype at = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        const QString name = match.captured(1);
        char32_t code = 0;
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
            code = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = name.mid(1).toUInt();
        else
            code = name == QLatin1String("amp")    ? U'&'
                   : name == QLatin1String("lt")   ? U'<'
                   : name == QLatin1String("gt")   ? U'>'
                   : name == QLatin1String("quot") ? U'"'
                                                   : U'\'';
        const bool valid = code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        out += valid ? QString::fromUcs4(&code, 1) : match.captured(0);
    }
    out += text.mid(at);
    return out;
}

// Trims the characters of set from both ends.
QString trimmed(const QString& text, QStringView set) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && set.contains(text.at(start)))
        ++start;
    while (end > start && set.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QStringList lines(const QString& notes) {
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression breaks(
        QStringLiteral("[\\x{000A}\\x{000B}\\x{000C}\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    QString text = notes;
    text.replace(tag, QStringLiteral("\n"));
    text = resolveReferences(text);
    QStringList kept;
    for (const QString& piece : text.split(breaks, Qt::SkipEmptyParts)) {
        const QString line = trimmed(trimmed(piece, u" \t"), u"-\u00B7\u2022 ");
        if (!line.isEmpty()) kept.append(line);
    }
    return kept;
}

void show(const QString& version, const QString& notes) {
    if (window) {
        window->close();
        window->deleteLater();
    }
    auto* dialog = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(QString());
    dialog->setObjectName(QStringLiteral("updateWindow"));
    const auto close = [] {
        if (window) window->close();
    };
    auto* view = new UpdateView(
        version, lines(notes), close,
        [close] {
            close();
            AppUpdater::shared().installAndRelaunch();
        },
        dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view);
    useKelvaraBackground(dialog, Win::veil);
    window = dialog;

    dialog->adjustSize();
    centreOnScreen(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace UpdateWindow
