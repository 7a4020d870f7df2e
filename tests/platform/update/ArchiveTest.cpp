/*
 * Takes an update archive from signed file to installed bundle on real files in a temporary
 * folder. The fixture writes build 1 as the installed copy; Ed25519Verifier checks an archive's
 * bytes, UpdateStager unpacks it into a hidden folder beside the bundle, and UpdateInstaller
 * exchanges the two. Staging must not change the installed copy, whether it succeeds or fails, and
 * a failed one must leave no folder behind. The tests read this from the disk, by the build in the
 * bundle's information file and by the list of what lies next to it.
 */
#include "platform/AppInfo.h"
#include "platform/update/Ed25519Verifier.h"
#include "platform/update/UpdateInstaller.h"
#include "platform/update/UpdateStager.h"

#include "TestSupport.h"
#include "UpdateFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using UpdateFixtures::Entry;

namespace {

const QString identifier = QStringLiteral("app.kelvara.prototype");

class Archives : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString at(const QString& name) const { return folder.filePath(name); }

    // An installed bundle of build 1 at Applications/Kelvara.
    QString installed() {
        const QString parent = at(QStringLiteral("Applications"));
        UpdateFixtures::writeFolder(parent, UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"),
                                                                          identifier, QStringLiteral("1"),
                                                                          QStringLiteral("1.0")));
        return parent + QStringLiteral("/Kelvara");
    }
    // Each call replaces the previous archive at the same path, so a path returned earlier then
    // names the new content.
    QString archive(const QList<Entry>& entries) {
        const QString path = at(QStringLiteral("update.tar.gz"));
        QFile::remove(path);
        UpdateFixtures::writeArchive(path, entries);
        return path;
    }
    static QList<Entry> build2() {
        return UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"), identifier, QStringLiteral("2"),
                                             QStringLiteral("2.0"));
    }
    static UpdateStager::Expected expected2() {
        return {identifier, QStringLiteral("2"), QStringLiteral("2.0")};
    }
    // Everything beside the installed bundle: only the bundle itself.
    QStringList besideBundle() const {
        // Staging folders begin with a dot, so without Hidden a left-over one would not be seen
        // here.
        return QDir(at(QStringLiteral("Applications")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }
    // A bundle without a build gives an empty string, which matches none of the builds the tests
    // expect.
    static QString buildOf(const QString& bundle) {
        return AppInfo::fromFile(AppInfo::filePathFor(bundle + QStringLiteral("/bin")))
            .build()
            .value_or(QString());
    }
};

} // namespace

TEST_F(Archives, onlyTheExactSignedBytesVerify) {
    const UpdateFixtures::KeyPair keys = UpdateFixtures::makeKeyPair();
    const UpdateFixtures::KeyPair other = UpdateFixtures::makeKeyPair();
    const QString path = archive(build2());
    const QString signature = UpdateFixtures::sign(path, keys.secretKey);
    EXPECT_TRUE(Ed25519Verifier::verify(path, signature, keys.publicKey));
    EXPECT_TRUE(Ed25519Verifier::isPublicKey(keys.publicKey));

    EXPECT_FALSE(Ed25519Verifier::verify(path, signature, other.publicKey));
    EXPECT_FALSE(Ed25519Verifier::verify(path, UpdateFixtures::sign(path, other.secretKey), keys.publicKey));
    for (const QString& bad : {QString(), QStringLiteral("bm90IGEgc2lnbmF0dXJl"), signature.left(40),
                               signature + QStringLiteral("AAAA"), QStringLiteral("!!!")})
        EXPECT_FALSE(Ed25519Verifier::verify(path, bad, keys.publicKey)) << qPrintable(bad);
    EXPECT_FALSE(Ed25519Verifier::verify(path, signature, QString()));
    EXPECT_FALSE(Ed25519Verifier::isPublicKey(QStringLiteral("c2hvcnQ=")));
    EXPECT_FALSE(Ed25519Verifier::verify(at(QStringLiteral("missing")), signature, keys.publicKey));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // One flipped bit leaves the length as it was, so only a check of the content can notice it.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_FALSE(Ed25519Verifier::verify(path, signature, keys.publicKey));
}

TEST_F(Archives, aGoodArchiveIsStagedBesideTheBundleAndInstalledByExchange) {
    const QString bundle = installed();
    QList<Entry> entries = build2();
    // Both links are allowed: a symlink target is read from the folder the link is in, a hard link
    // target from the top of the archive.
    entries.append(
        {QStringLiteral("Kelvara/share/kelvara/current"), Entry::symlink, {}, QStringLiteral("Info.json")});
    entries.append(
        {QStringLiteral("Kelvara/bin/again"), Entry::hardlink, {}, QStringLiteral("Kelvara/bin/kelvara")});
    const auto result = UpdateStager::stage(archive(entries), bundle, expected2());
    // The message is built only when the assertion fails, so std::get<UpdateError> is not reached
    // while the result holds a path.
    ASSERT_TRUE(std::holds_alternative<QString>(result))
        << qPrintable(std::get<UpdateError>(result).describe());
    const QString staged = std::get<QString>(result);
    // The temporary folder may itself be reached through a link, so the expected path is made
    // canonical before it is compared.
    EXPECT_EQ(staged,
              QFileInfo(UpdateStager::stagingFolder(bundle, QStringLiteral("2"))).canonicalFilePath() +
                  QStringLiteral("/Kelvara"));
    EXPECT_TRUE(QFileInfo(staged + QStringLiteral("/bin/kelvara")).isExecutable());
    EXPECT_EQ(buildOf(bundle), QStringLiteral("1"));

    // The result is an error if there is one, so a false value means that the exchange worked.
    EXPECT_FALSE(UpdateInstaller::install(staged, bundle));
    EXPECT_EQ(buildOf(bundle), QStringLiteral("2"));
    EXPECT_EQ(besideBundle(), QStringList{QStringLiteral("Kelvara")});
}

// The archive's one top-level folder is the bundle, whatever the installed copy's folder is
// called; links that pass through other links of the archive and stay inside are kept.
TEST_F(Archives, aRenamedInstallIsUpdatedUnderItsOwnName) {
    installed();
    const QString bundle = at(QStringLiteral("Applications/Kelvara 2"));
    ASSERT_TRUE(QDir().rename(at(QStringLiteral("Applications/Kelvara")), bundle));
    QList<Entry> entries = build2();
    entries.append({QStringLiteral("Kelvara/here"), Entry::symlink, {}, QStringLiteral(".")});
    // From Kelvara/share the target goes to Kelvara/here, which is Kelvara itself, then on to
    // share/kelvara, up to share and down again: it ends at Kelvara/share/kelvara/Info.json,
    // inside the bundle.
    entries.append({QStringLiteral("Kelvara/share/info"),
                    Entry::symlink,
                    {},
                    QStringLiteral("../here/share/kelvara/../kelvara/Info.json")});
    const auto result = UpdateStager::stage(archive(entries), bundle, expected2());
    ASSERT_TRUE(std::holds_alternative<QString>(result))
        << qPrintable(std::get<UpdateError>(result).describe());
    EXPECT_FALSE(UpdateInstaller::install(std::get<QString>(result), bundle));
    EXPECT_EQ(buildOf(bundle), QStringLiteral("2"));
    EXPECT_TRUE(QFileInfo(bundle + QStringLiteral("/share/info")).isFile());
    EXPECT_EQ(besideBundle(), QStringList{QStringLiteral("Kelvara 2")});
}

TEST_F(Archives, aBadArchiveLeavesNothingStagedAndTheBundleUntouched) {
    const QString bundle = installed();
    // The list is taken by value, so a case adds its entry to a copy of its own, and calls can be
    // nested to add two.
    const auto with = [](QList<Entry> entries, const Entry& extra) {
        entries.append(extra);
        return entries;
    };
    struct Case {
        const char* what;
        QList<Entry> entries;
        // In this table 3003 goes with entries and links whose layout is refused, 3004 with a
        // bundle whose information is missing or is not the expected one.
        int code;
    };
    // Links are judged by where they lead, not by their text. Kelvara/share/esc with
    // ../s/s/../../evil reads as Kelvara/evil, but s is a link to its own folder, so s/s is still
    // Kelvara and the two steps up leave the bundle. A hard link shares the symlink it names:
    // ../.. leads from Kelvara/share/kelvara to Kelvara, but for Kelvara/up it leads two folders
    // above Kelvara.
    const QList<Case> cases = {
        {"a ../ entry", with(build2(), {QStringLiteral("Kelvara/../evil"), Entry::file, "x"}), 3003},
        {"a ../ entry at the top", with(build2(), {QStringLiteral("../evil"), Entry::file, "x"}), 3003},
        {"an absolute path", with(build2(), {at(QStringLiteral("evil")), Entry::file, "x"}), 3003},
        {"a link pointing out",
         with(build2(), {QStringLiteral("Kelvara/out"), Entry::symlink, {}, QStringLiteral("../../..")}),
         3003},
        {"an absolute link",
         with(build2(), {QStringLiteral("Kelvara/out"), Entry::symlink, {}, QStringLiteral("/etc")}), 3003},
        {"a hard link to outside",
         with(build2(), {QStringLiteral("Kelvara/pw"), Entry::hardlink, {}, QStringLiteral("/etc/passwd")}),
         3003},
        {"a second top-level entry", with(build2(), {QStringLiteral("Other/readme"), Entry::file, "x"}),
         3003},
        {"a link that leads out through another link",
         with(with(build2(), {QStringLiteral("Kelvara/s"), Entry::symlink, {}, QStringLiteral(".")}),
              {QStringLiteral("Kelvara/share/esc"), Entry::symlink, {}, QStringLiteral("../s/s/../../evil")}),
         3003},
        {"a link made before the link it leads out through",
         with(with(build2(), {QStringLiteral("Kelvara/share/esc"),
                              Entry::symlink,
                              {},
                              QStringLiteral("../a/b/../../../evil")}),
              {QStringLiteral("Kelvara/a"), Entry::symlink, {}, QStringLiteral("share")}),
         3003},
        {"links that lead round in a circle",
         with(with(build2(), {QStringLiteral("Kelvara/x"), Entry::symlink, {}, QStringLiteral("y")}),
              {QStringLiteral("Kelvara/y"), Entry::symlink, {}, QStringLiteral("x/..")}),
         3003},
        {"a hard link to a link, which leads elsewhere from its own place",
         with(
             with(build2(),
                  {QStringLiteral("Kelvara/share/kelvara/up"), Entry::symlink, {}, QStringLiteral("../..")}),
             {QStringLiteral("Kelvara/up"), Entry::hardlink, {}, QStringLiteral("Kelvara/share/kelvara/up")}),
         3003},
        {"the top-level folder as a link",
         {{QStringLiteral("Kelvara"), Entry::symlink, {}, QStringLiteral(".")}},
         3003},
        {"another identifier",
         UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"), QStringLiteral("app.other"),
                                       QStringLiteral("2"), QStringLiteral("2.0")),
         3004},
        {"an older build inside",
         UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"), identifier, QStringLiteral("1"),
                                       QStringLiteral("2.0")),
         3004},
        {"another version inside",
         UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"), identifier, QStringLiteral("2"),
                                       QStringLiteral("1.0")),
         3004},
        {"no information file", {{QStringLiteral("Kelvara/bin/kelvara"), Entry::file, "x"}}, 3004},
        {"an empty archive", {}, 3003},
    };
    // The cases share one installed bundle, so each must leave it as it was for the next to mean
    // anything.
    for (const Case& c : cases) {
        const auto result = UpdateStager::stage(archive(c.entries), bundle, expected2());
        ASSERT_TRUE(std::holds_alternative<UpdateError>(result)) << c.what;
        EXPECT_EQ(std::get<UpdateError>(result).code, c.code) << c.what;
        EXPECT_EQ(besideBundle(), QStringList{QStringLiteral("Kelvara")}) << c.what;
        EXPECT_EQ(buildOf(bundle), QStringLiteral("1")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("evil")))) << c.what;
    }
    // Not an archive at all.
    QFile junk(at(QStringLiteral("junk.tar.gz")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no archive");
    junk.close();
    const auto result = UpdateStager::stage(junk.fileName(), bundle, expected2());
    ASSERT_TRUE(std::holds_alternative<UpdateError>(result));
    EXPECT_EQ(besideBundle(), QStringList{QStringLiteral("Kelvara")});
}

// The disk filling up while unpacking: a file size limit makes every write past it fail as a full
// disk does.
TEST_F(Archives, aDiskThatFillsUpWhileStagingLeavesNothingBehind) {
    const QString bundle = installed();
    QList<Entry> entries = build2();
    // The repeated byte compresses well, so the archive stays small; unpacked, the entry is 262144
    // bytes, four times the limit of 65536.
    entries.append({QStringLiteral("Kelvara/share/kelvara/big"), Entry::file, QByteArray(256 << 10, 'k')});
    const QString path = archive(entries);

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // SIGXFSZ ends the process by default; when it is ignored, the write fails with an error that
    // the stager can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered: an ordinary process may raise it again up to the hard limit,
    // but cannot raise the hard limit itself.
    small.rlim_cur = 64 << 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = UpdateStager::stage(path, bundle, expected2());
    // Limit and signal handling hold for the whole process and an ASSERT leaves the test at once,
    // so both are restored before the results are looked at.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    ASSERT_TRUE(std::holds_alternative<UpdateError>(result));
    EXPECT_EQ(std::get<UpdateError>(result).code, UpdateError::writeFailed);
    EXPECT_EQ(besideBundle(), QStringList{QStringLiteral("Kelvara")});
}

TEST_F(Archives, staleStagingFoldersAreRemovedAndOthersKept) {
    const QString bundle = installed();
    // A staging folder left for build 7 goes even though it is not empty, while a neighbour with a
    // name of another form stays.
    QDir().mkpath(at(QStringLiteral("Applications/.Kelvara-update-7/Kelvara/bin")));
    QDir().mkpath(at(QStringLiteral("Applications/Other")));
    UpdateStager::removeStale(bundle);
    EXPECT_EQ(besideBundle(), (QStringList{QStringLiteral("Kelvara"), QStringLiteral("Other")}));
}

TEST_F(Archives, aBundleInAFolderThatCannotBeWrittenCannotBeReplaced) {
    const QString bundle = installed();
    EXPECT_TRUE(UpdateInstaller::canReplace(bundle));
    EXPECT_FALSE(UpdateInstaller::canReplace(at(QStringLiteral("Applications/Missing"))));
    // The parent folder is locked, not the bundle: the exchange changes entries of the parent, so
    // its write permission decides.
    ReadOnlyFolder locked(at(QStringLiteral("Applications")));
    // Root ignores permission bits, so the lock has no effect there and the test would prove
    // nothing.
    if (!locked.holds()) GTEST_SKIP() << "cannot take write access away here";
    EXPECT_FALSE(UpdateInstaller::canReplace(bundle));
}
