/*
 * Builds the reason a move failed as a sentence in Korean, English or Japanese. One text() takes a
 * Kind and a path, the other a system error code; both choose a wording through pick() and fill
 * its %1 where there is one.
 */
#include "MoveReason.h"

#include <cerrno>
#include <cstring>

namespace MoveReason {

namespace {

struct Texts {
    const char* korean;
    const char* english;
    const char* japanese;
};

QString pick(const Texts& texts, Lang lang) {
    switch (lang) {
    case Lang::en:
        return QString::fromUtf8(texts.english);
    case Lang::ja:
        return QString::fromUtf8(texts.japanese);
    case Lang::ko:
        break;
    }
    // Korean is also the result for a value outside the enumeration.
    return QString::fromUtf8(texts.korean);
}

Texts textsOf(Kind kind) {
    switch (kind) {
    case Kind::brokenLink:
        return {"%1은(는) 끊어진 링크입니다", "%1 is a broken link", "%1はリンク切れです"};
    case Kind::notAFolder:
        return {"%1은(는) 폴더가 아닙니다", "%1 is not a folder", "%1はフォルダではありません"};
    case Kind::cannotCreate:
        return {"%1을(를) 만들 수 없습니다", "%1 cannot be created", "%1を作成できません"};
    case Kind::insideBundle:
        return {"%1이(가) Kelvara 폴더 안에 있습니다", "%1 lies inside the Kelvara folder",
                "%1はKelvaraフォルダの中にあります"};
    case Kind::cannotTrash:
        return {"%1을(를) 휴지통으로 옮길 수 없습니다", "%1 cannot be moved to the Trash",
                "%1をゴミ箱に移動できません"};
    }
    // A kind without a wording still yields the bare path, so the message is not empty.
    return {"%1", "%1", "%1"};
}

} // namespace

QString text(Kind kind, const QString& path, Lang lang) {
    return pick(textsOf(kind), lang).arg(path);
}

QString text(const std::error_code& error, Lang lang) {
    // Comparing with std::errc matches by meaning, so codes from the generic and the system
    // category both fit.
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return pick({"권한이 없습니다", "Permission denied", "アクセス権がありません"}, lang);
    if (error == std::errc::read_only_file_system)
        return pick(
            {"읽기 전용 파일 시스템입니다", "Read-only file system", "読み出し専用のファイルシステムです"},
            lang);
    if (error == std::errc::no_space_on_device || error.value() == EDQUOT)
        return pick({"디스크 공간이 부족합니다", "Not enough disk space", "ディスクの空き容量が足りません"},
                    lang);
    if (error == std::errc::file_exists || error == std::errc::directory_not_empty)
        return pick({"같은 이름의 항목이 이미 있습니다", "An item with the same name already exists",
                     "同じ名前の項目がすでにあります"},
                    lang);
    // Any other error by its symbolic name, which reads the same in every language.
    const char* name =
        error.category() == std::generic_category() || error.category() == std::system_category()
            ? ::strerrorname_np(error.value())
            : nullptr;
    // The name is null for a number the C library does not know and for other categories; the
    // number is shown then. ENOENT gives "File system error (ENOENT)" in English.
    const QString code = name ? QString::fromLatin1(name) : QString::number(error.value());
    return pick({"파일 시스템 오류 (%1)", "File system error (%1)", "ファイルシステムのエラー (%1)"}, lang)
        .arg(code);
}

} // namespace MoveReason
