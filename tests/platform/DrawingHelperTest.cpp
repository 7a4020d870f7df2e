// The program's side of a drawing: a helper that answers garbage, more than was asked for, too
// little, nothing at all, or more than one reply is a failed drawing, in time, never a hang and
// never a read past what was asked for. Stand-in helpers are small shell scripts that read the
// request and answer on the socket they were given.

#include "platform/DrawingHelper.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

// printf escapes of bytes, little-endian.
QByteArray escaped(uint64_t value, int count) {
    QByteArray bytes;
    for (int n = 0; n < count; ++n, value >>= 8)
        bytes += "\\" + QByteArray::number(uint(value & 0xff), 8).rightJustified(3, '0');
    return bytes;
}

// A reply header: magic, status, then the announced length.
QByteArray header(uint32_t status, uint64_t length) {
    return escaped(DrawProtocol::replyMagic, 4) + escaped(status, 4) + escaped(length, 8);
}

} // namespace

TEST(DrawingHelperTest, onlyAFullReplyOfWhatWasAskedForIsADrawing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The request is its header (16 bytes) and a body of one byte.
    const struct {
        const char* name;
        QByteArray answer;
        bool drawn;
    } cases[] = {
        {"a full reply", header(0, 3) + "abc", true},
        {"garbage", "this is no reply at all!", false},
        {"a failed drawing", header(1, 0), false},
        {"more than asked for", header(0, 11) + "abcdefghijk", false},
        {"a length past any memory", header(0, ~0ull) + "abc", false},
        {"a reply cut short", header(0, 8) + "abc", false},
        {"a header cut short", escaped(DrawProtocol::replyMagic, 4) + escaped(0, 3), false},
        {"two replies", header(0, 3) + "abc" + header(0, 3) + "abc", false},
        {"nothing", "", false},
    };
    BoundedDrawing::Limits limits;
    limits.deadline = std::chrono::milliseconds(2'000);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QString path = dir.filePath(QStringLiteral("helper"));
        QFile::remove(path);
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Answers, then stays until killed, so that an answer cut short is not an end of file.
        script.write("#!/bin/sh\nhead -c 17 >/dev/null\nprintf '" + test.answer + "' >&0\nexec sleep 60\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        auto helper = DrawingHelper::start(QFile::encodeName(path), limits, false);
        ASSERT_TRUE(helper);
        QByteArray reply;
        EXPECT_EQ(helper->exchange(DrawProtocol::Kind::svg, "x", -1, 10, reply), test.drawn);
        if (test.drawn) {
            EXPECT_EQ(reply, "abc");
        }
        EXPECT_LE(reply.size(), 10);
    }
}
