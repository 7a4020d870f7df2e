/*
 * Holds a failure as data and words it only on request: description() picks the message for the
 * kind and puts in the file's short name, and what() keeps a UTF-8 copy of that text.
 */
#include "ConversionError.h"

#include "LS.h"
#include "SizeLimit.h"

QString ConversionError::fileName(const QString& path) {
    QString name = path;
    // Stopping at one character keeps the root: "/a/b//" gives "b", while "///" gives "/" and not
    // an empty name.
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || name.size() == 1 ? name : name.mid(slash + 1);
}

QString ConversionError::description() const {
    const QString name = fileName(file);
    switch (errorKind) {
    case Kind::unreadable:
        return L(LS::format("읽을 수 없는 파일: %@", name));
    case Kind::cannotCreateDestination:
        return L(LS::format("저장 위치를 만들 수 없음: %@", name));
    case Kind::writeFailed:
        return L(LS::format("저장할 수 없음: %@", name));
    case Kind::tooLarge:
        return L(LS::format("너무 큰 이미지(3억 화소 초과): %@", name));
    case Kind::locked:
        return L(LS::format("암호가 걸린 PDF: %@", name));
    case Kind::cannotFit:
        // The arguments fill the placeholders in order, so the limit comes before the name.
        return L(LS::format("%@ 이하로 줄일 수 없음: %@", SizeLimit::label(byteLimit), name));
    }
    return {};
}

// The returned pointer needs storage that outlives the call, hence the member filled on first use;
// the text then stays as first made. Building it can throw, which noexcept would turn into
// termination, so a fixed text stands in.
const char* ConversionError::what() const noexcept {
    try {
        if (whatText.empty()) whatText = description().toStdString();
        return whatText.c_str();
    } catch (...) {
        return "conversion error";
    }
}

QString ConversionError::usageKey(Kind kind) {
    switch (kind) {
    case Kind::unreadable:
        return QStringLiteral("e_read");
    case Kind::cannotCreateDestination:
        return QStringLiteral("e_dest");
    case Kind::writeFailed:
        return QStringLiteral("e_write");
    case Kind::tooLarge:
        return QStringLiteral("e_big");
    case Kind::locked:
        return QStringLiteral("e_lock");
    case Kind::cannotFit:
        return QStringLiteral("e_fit");
    }
    return QStringLiteral("e_other");
}
