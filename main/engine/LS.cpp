/*
 * Builds a message's key, Korean text and arguments in step, so the key can find a translation
 * while the filled-in text stands ready when there is none.
 */
#include "LS.h"

#include "Loc.h"

namespace {
// Doubling keeps a literal percent sign apart from a placeholder: "100%" becomes "100%%", and a
// typed "%@" becomes "%%@".
QString doubledPercent(QStringView text) {
    QString out = text.toString();
    out.replace(QLatin1Char('%'), QLatin1String("%%"));
    return out;
}
} // namespace

void LS::Parts::appendLiteral(QStringView piece) {
    key += doubledPercent(piece);
    plain += piece;
}

void LS::Parts::appendValue(const QString& text) {
    key += QLatin1String("%@");
    plain += text;
    args.append(text);
}

LS::LS(const char* literal)
    : LS(QString::fromUtf8(literal)) {}

LS::LS(const QString& literal)
    : key(doubledPercent(literal))
    , plain(literal) {}

LS::LS(Parts parts)
    : key(std::move(parts.key))
    , plain(std::move(parts.plain))
    , args(std::move(parts.args)) {}

void LS::interpolate(Parts& parts, std::string_view pattern, const QStringList& texts) {
    qsizetype next = 0;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = pattern.find("%@", from);
        const std::string_view piece =
            pattern.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        if (!piece.empty()) parts.appendLiteral(QString::fromUtf8(piece.data(), qsizetype(piece.size())));
        if (at == std::string_view::npos) break;
        // A placeholder without a value still enters the key, with an empty argument, so the key
        // matches its catalogue row; surplus values are dropped.
        parts.appendInterpolation(next < texts.size() ? texts[next] : QString());
        ++next;
        from = at + 2;
    }
}

QString L(const LS& message) {
    return Loc::text(message);
}
