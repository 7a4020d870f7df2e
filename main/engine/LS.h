#pragma once
// A message as written at the call site: its Korean text, which is also its catalogue key.
//
//     L("파일 선택…")                        a literal
//     L(LS::format("%@장 자르기", count))    values interpolated where "%@" stands
//
// key: the Korean text with every "%" of the literal pieces doubled and each value as "%@";
// plain: the Korean text with the values filled in; args: the values as text, in order.

#include <QString>
#include <QStringList>

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

struct LS {
    QString key;
    QString plain;
    QStringList args;

    // The builder of an interpolated message.
    struct Parts {
        QString key;
        QString plain;
        QStringList args;

        void appendLiteral(QStringView piece);
        template <class T> void appendInterpolation(const T& value) { appendValue(textOf(value)); }

    private:
        void appendValue(const QString& text);
    };

    LS() = default;
    LS(const char* literal);
    LS(const QString& literal);
    explicit LS(Parts parts);

    // Interpolates values into pattern, where each "%@" stands for the next value; every other
    // character is literal text. Values are texts or integers.
    template <class... Values> static LS format(std::string_view pattern, const Values&... values) {
        Parts parts;
        const QStringList texts{textOf(values)...};
        interpolate(parts, pattern, texts);
        return LS(std::move(parts));
    }

    friend bool operator==(const LS&, const LS&) = default;

    // A value's ordinary text form: texts unchanged, integers in decimal without grouping.
    static QString textOf(const QString& text) { return text; }
    static QString textOf(const char* text) { return QString::fromUtf8(text); }
    static QString textOf(const std::string& text) { return QString::fromStdString(text); }
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) static QString textOf(T number) {
        return QString::number(number);
    }

private:
    static void interpolate(Parts& parts, std::string_view pattern, const QStringList& texts);
};

// The message in the interface language.
QString L(const LS& message);
