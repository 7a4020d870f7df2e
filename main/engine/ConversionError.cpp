#include "ConversionError.h"

#include "LS.h"
#include "SizeLimit.h"

QString ConversionError::fileName(const QString& url) {
    QString path = url;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || path.size() == 1 ? path : path.mid(slash + 1);
}

QString ConversionError::description() const {
    const QString name = fileName(path);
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
        return L(LS::format("%@ 이하로 줄일 수 없음: %@", SizeLimit::label(byteLimit), name));
    }
    return {};
}

const char* ConversionError::what() const noexcept {
    try {
        if (whatText.empty()) whatText = description().toStdString();
        return whatText.c_str();
    } catch (...) {
        return "conversion error";
    }
}

QString ConversionError::usageKey(const QString& message) {
    enum Test { contains, beginsWith };
    struct Fragment {
        Test test;
        const char* text;
    };
    struct Row {
        const char* key;
        Fragment korean, english, japanese;
    };
    static const Row rows[] = {
        {"e_read",
         {contains, "읽을 수 없는"},
         {beginsWith, "Can't read"},
         {beginsWith, "読み込めないファイル"}},
        {"e_dest",
         {contains, "저장 위치를 만들 수 없음"},
         {contains, "Can't create the save location"},
         {beginsWith, "保存先を作成できません"}},
        {"e_write", {contains, "저장할 수 없음"}, {beginsWith, "Can't save"}, {beginsWith, "保存できません"}},
        {"e_big", {contains, "3억 화소"}, {contains, "300 megapixels"}, {contains, "3億画素"}},
        {"e_lock",
         {contains, "암호가 걸린"},
         {contains, "Password-protected"},
         {beginsWith, "パスワード付きPDF"}},
        {"e_fit", {contains, "줄일 수 없음"}, {contains, "Can't get under"}, {contains, "縮小できません"}},
    };
    const auto holds = [&](const Fragment& f) {
        const QString fragment = QString::fromUtf8(f.text);
        return f.test == contains ? message.contains(fragment) : message.startsWith(fragment);
    };
    for (const Row& row : rows)
        if (holds(row.korean) || holds(row.english) || holds(row.japanese))
            return QString::fromLatin1(row.key);
    return QStringLiteral("e_other");
}
