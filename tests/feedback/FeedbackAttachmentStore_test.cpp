/*
 * Checks a store that lends out private copies of recordings as leases: folders under one root,
 * each holding Recording.wav and a lease.json with its lifetime. The tests work on real files in a
 * temporary folder and compare names, modes and links on disk with what the store answers. Time
 * comes from a fake clock which the store reads through a callback, so expiry is reached by moving
 * that clock. The fixture builds a store over a root that does not exist yet; the first lease
 * creates it. The last test stands apart and checks only how the default root is worked out from
 * the environment.
 */
#include "feedback/FeedbackAttachmentStore.h"
#include "platform/base/JsonDate.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace sayloft {
namespace {

using Kind = FeedbackAttachmentStore::StoreError::Kind;

// Member order matters here: the initializers run from top to bottom, so the paths need dir first
// and the store needs root. Destruction runs the other way, so the store goes before the clock its
// callback reads and before the folder is deleted.
class FeedbackAttachmentStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    testing::FakeClock clock;
    QString cache = dir.filePath("cache");
    QString root = cache + "/com.sayloft/FeedbackAttachments-v1";
    std::unique_ptr<FeedbackAttachmentStore> store = makeStore(3600);
    QString recording = writeFile(dir.filePath("znq-1.wav"), QByteArray(1000, 'r'));

    // The callback reads the fixture's clock at each call, so moving the clock also moves time for
    // a store that already exists. Assigning the result to store builds the new one before the old
    // one is destroyed.
    std::unique_ptr<FeedbackAttachmentStore> makeStore(double lifetime)
    {
        return std::make_unique<FeedbackAttachmentStore>(root, [this] { return clock.now(); }, lifetime);
    }
    static QString writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Set explicitly because the mode a new file gets depends on the umask; the default here
        // comes out as 0600.
        f.setPermissions(perms);
        return path;
    }
    // QDir::System makes dangling links and special files show up too. The listing follows root if
    // that is a link, and is empty when root does not exist.
    QStringList leases() const { return QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }
    QString makeLease()
    {
        const auto lease = store->makeLease(recording);
        // A failure here does not stop the test, so callers that cannot go on without a lease
        // assert that the returned path is not empty.
        EXPECT_FALSE(lease.error);
        return lease.file;
    }
    // A hand-made lease folder with the given record; the names and modes as the store makes them.
    QString plantLease(const QString& name, QJsonObject record)
    {
        const QString folder = root + "/" + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        writeFile(folder + "/lease.json", QJsonDocument(record).toJson(QJsonDocument::Compact));
        writeFile(folder + "/Recording.wav", "wav");
        return folder;
    }
    // Builds a record that is well formed for the given values, so a test can spoil exactly one of
    // them: a lifetime of 0 makes both dates equal, and a foreign id no longer matches the folder.
    QJsonObject record(const QString& id, double created, double lifetime)
    {
        return { { "version", 1 }, { "id", id }, { "createdAt", jsondate::toStored(created) },
            { "expiresAt", jsondate::toStored(created + lifetime) } };
    }
    static mode_t modeOf(const QString& path)
    {
        // lstat reports on a link itself, not on its target. If it fails, the zeroed struct gives
        // mode 0, which matches none of the expected modes.
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(FeedbackAttachmentStoreTest, FirstLeaseCreatesPrivateFoldersAndCopiesTheRecording)
{
    EXPECT_FALSE(store->sweepExpired()); // no root yet: nothing to do
    EXPECT_FALSE(store->cleanupScheduled());
    const QString file = makeLease();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(modeOf(cache + "/com.sayloft"), 0700u);
    EXPECT_EQ(modeOf(root), 0700u);
    const QFileInfo info(file);
    EXPECT_EQ(info.fileName(), "Recording.wav");
    EXPECT_EQ(modeOf(info.absolutePath()), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(info.absolutePath() + "/lease.json"), 0600u);
    QFile copy(file);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray(1000, 'r'));

    const QString name = info.dir().dirName();
    // Proves both form and case: a name that is no UUID parses to the null UUID and comes back
    // different, and a lower-case name differs from its upper-case text.
    EXPECT_EQ(name, QUuid::fromString(name).toString(QUuid::WithoutBraces).toUpper());
    QFile json(info.absolutePath() + "/lease.json");
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(json.readAll()).object();
    EXPECT_EQ(stored.value("version").toInt(), 1);
    EXPECT_EQ(stored.value("id").toString(), name);
    EXPECT_DOUBLE_EQ(stored.value("expiresAt").toDouble() - stored.value("createdAt").toDouble(), 3600);
    EXPECT_TRUE(store->cleanupScheduled());

    // Releasing the only lease must also cancel the cleanup that was scheduled for it.
    EXPECT_FALSE(store->releaseLease(file));
    EXPECT_TRUE(leases().isEmpty());
    EXPECT_FALSE(store->cleanupScheduled());
}

// Each case spoils one thing around a valid lease, then expects two reactions: a new lease is
// refused although its recording is fine, and a later sweep leaves alone whatever fails the
// checks.
TEST_F(FeedbackAttachmentStoreTest, EveryCheckRefusesWhatIsNotOurs)
{
    const bool root_user = ::getuid() == 0;
    struct Case {
        const char* name;
        std::function<void()> damage; // done to a store holding one valid lease
        bool needsRoot = false;
        bool planted = false; // a second, bad lease beside the valid one
    };
    auto newName = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); };
    QString lease;
    // Captures lease by reference and works out the folder when called: the table below is built
    // while lease is still empty, and each round of the loop fills it anew.
    auto leaseDir = [&] { return QFileInfo(lease).absolutePath(); };
    const Case cases[] = {
        { "root replaced by a link", [&] {
             // The link's target is an empty folder with mode 0700, so the link itself is what
             // must be refused.
             QDir(root).removeRecursively();
             QDir().mkpath(dir.filePath("elsewhere"));
             ::chmod(QFile::encodeName(dir.filePath("elsewhere")).constData(), 0700);
             QFile::link(dir.filePath("elsewhere"), root);
         } },
        { "a link further up the path", [&] {
             QDir(cache + "/com.sayloft").removeRecursively();
             // Here the last folder is a real one with mode 0700; the link sits in its parent, so
             // looking at root alone would not find it.
             QDir().mkpath(dir.filePath("other/FeedbackAttachments-v1"));
             ::chmod(QFile::encodeName(dir.filePath("other/FeedbackAttachments-v1")).constData(), 0700);
             QFile::link(dir.filePath("other"), cache + "/com.sayloft");
         } },
        { "root mode 0755", [&] { ::chmod(QFile::encodeName(root).constData(), 0755); } },
        { "root owned by another user", [&] { EXPECT_EQ(::chown(QFile::encodeName(root).constData(), 65534, 65534), 0); }, true },
        { "lease folder mode 0755", [&] { ::chmod(QFile::encodeName(leaseDir()).constData(), 0755); } },
        { "lease folder owned by another user", [&] { EXPECT_EQ(::chown(QFile::encodeName(leaseDir()).constData(), 65534, 65534), 0); }, true },
        { "lease.json mode 0644", [&] { ::chmod(QFile::encodeName(leaseDir() + "/lease.json").constData(), 0644); } },
        { "lease.json over 4096 bytes", [&] {
             QFile f(leaseDir() + "/lease.json");
             f.open(QIODevice::Append);
             // Trailing spaces keep the JSON valid, which leaves the size as the reason to refuse.
             f.write(QByteArray(4097, ' '));
         } },
        { "Recording.wav replaced by a link", [&] {
             QFile::remove(lease);
             QFile::link(recording, lease);
         } },
        { "Recording.wav over 32 MiB", [&] { QFile(lease).resize(FeedbackAttachmentStore::maxRecordingBytes + 1); } },
        { "an extra file in a lease", [&] { writeFile(leaseDir() + "/notes.txt", "x"); } },
        { "a lease without lease.json", [&] { QFile::remove(leaseDir() + "/lease.json"); } },
        { "a lower-case lease name", [&] { QDir().rename(leaseDir(), root + "/" + QFileInfo(leaseDir()).fileName().toLower()); } },
        { "record version 2", [&] {
             auto r = record(newName(), clock.now(), 60);
             r["version"] = 2;
             plantLease(r["id"].toString(), r);
         }, false, true },
        { "record id not the folder's", [&] { plantLease(newName(), record(newName(), clock.now(), 60)); }, false, true },
        { "record lifetime 0", [&] {
             const QString id = newName();
             plantLease(id, record(id, clock.now(), 0));
         }, false, true },
        { "record lifetime over an hour", [&] {
             const QString id = newName();
             // One second above the limit: 3601 against 3600.
             plantLease(id, record(id, clock.now(), 3601));
         }, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root_user)
            continue; // another owner can only be made as root
        // Wipes what the previous case left, including its links and their targets, so damage does
        // not carry over.
        QDir(cache).removeRecursively();
        QDir(dir.filePath("elsewhere")).removeRecursively();
        QDir(dir.filePath("other")).removeRecursively();
        store = makeStore(3600);
        lease = makeLease();
        ASSERT_FALSE(lease.isEmpty());
        c.damage();
        // Taken after the damage, so it includes a planted lease and shows the state the refused
        // call and the sweep have to preserve.
        QStringList before = leases();
        const auto refused = store->makeLease(recording);
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->kind, Kind::unsafePath);
        // Long after every lease expired, a sweep removes only the lease it can prove is ours.
        clock.setWallTime(clock.now() + 7200);
        // The result is dropped because the check is on what remains on disk.
        static_cast<void>(store->sweepExpired());
        // Beside a planted lease the valid one is intact and two hours old, past its 3600 seconds,
        // so it alone must disappear. In the other cases the listing must stay as it was.
        if (c.planted)
            before.removeAll(QFileInfo(leaseDir()).fileName());
        EXPECT_EQ(leases(), before);
        // Puts the clock back so that the next case starts from the same time.
        clock.setWallTime(clock.now() - 7200);
    }
}

TEST_F(FeedbackAttachmentStoreTest, RecordingsToCopyAreCheckedForSizeTypeAndOwner)
{
    const QString empty = writeFile(dir.filePath("empty.wav"), "");
    const QString big = writeFile(dir.filePath("big.wav"), "");
    // Resizing gives the file its length without writing the content; one byte over the limit is
    // enough to be refused.
    QFile(big).resize(FeedbackAttachmentStore::maxRecordingBytes + 1);
    const QString exact = writeFile(dir.filePath("exact.wav"), "");
    QFile(exact).resize(FeedbackAttachmentStore::maxRecordingBytes);
    const QString link = dir.filePath("link.wav");
    QFile::link(recording, link);
    EXPECT_EQ(store->makeLease(empty).error->kind, Kind::unsafePath);
    EXPECT_EQ(store->makeLease(big).error->kind, Kind::unsafePath);
    EXPECT_EQ(store->makeLease(link).error->kind, Kind::unsafePath);
    // A missing file counts as a failed system call, not as an unsafe path.
    EXPECT_EQ(store->makeLease(dir.filePath("missing.wav")).error->kind, Kind::system);
    if (::getuid() == 0) {
        const QString foreign = writeFile(dir.filePath("foreign.wav"), "abc");
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_EQ(store->makeLease(foreign).error->kind, Kind::unsafePath);
    }
    // Has to come before the accepted copy below: it shows that the refusals left no half-made
    // lease behind.
    EXPECT_TRUE(leases().isEmpty());
    EXPECT_FALSE(store->makeLease(exact).error); // 32 MiB exactly is still accepted
}

TEST_F(FeedbackAttachmentStoreTest, TheNinthLeaseIsRefusedUntilOneExpires)
{
    for (int i = 0; i < 8; ++i) {
        // Spaces the leases ten seconds apart: from a start at 0 they are made at 10, 20, up to
        // 80, and so expire at 3610, 3620, up to 3680.
        clock.setWallTime(clock.now() + 10);
        ASSERT_FALSE(makeLease().isEmpty());
    }
    const auto ninth = store->makeLease(recording);
    ASSERT_TRUE(ninth.error);
    EXPECT_EQ(ninth.error->kind, Kind::full);
    EXPECT_EQ(leases().size(), 8);
    // The first lease expires exactly now: it counts as expired and is swept before the new one.
    clock.setWallTime(clock.now() + 3600 - 70);
    EXPECT_FALSE(store->makeLease(recording).error);
    // The clock went from 80 to 3610, which ends the first lease but not the second, due at 3620:
    // seven remain and the new one makes eight.
    EXPECT_EQ(leases().size(), 8);
}

TEST_F(FeedbackAttachmentStoreTest, TheCleanupWakesAtTheEarliestExpiryAndRemovesOnlyExpiredLeases)
{
    // With 60 seconds of life, the first lease ends at 60 and the second, made at 30, at 90. The
    // steps below stop at 59.9, 60.1 and 90.1. No sweep is called, so the scheduled cleanup has to
    // do the removing.
    store = makeStore(60);
    const QString first = makeLease();
    clock.advance(30);
    const QString second = makeLease();
    clock.advance(29.9);
    EXPECT_TRUE(QFile::exists(first));
    clock.advance(0.2); // first expired
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    // One lease is left, so the cleanup must have been scheduled again for it.
    EXPECT_TRUE(store->cleanupScheduled());
    clock.advance(30);
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(leases().isEmpty());
    EXPECT_FALSE(store->cleanupScheduled());
}

TEST_F(FeedbackAttachmentStoreTest, ReleaseRefusesAnythingButARecordingDirectlyInALease)
{
    const QString file = makeLease();
    const QString folder = QFileInfo(file).absolutePath();
    EXPECT_EQ(store->releaseLease(folder + "/lease.json")->kind, Kind::unsafePath);
    EXPECT_EQ(store->releaseLease(recording)->kind, Kind::unsafePath);
    QDir().mkpath(folder + "/deeper");
    EXPECT_EQ(store->releaseLease(folder + "/deeper/Recording.wav")->kind, Kind::unsafePath);
    // Takes the extra folder away so that the lease holds just its own two files when it is
    // released for real.
    QDir(folder + "/deeper").removeRecursively();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(store->releaseLease(file));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(FeedbackAttachmentStoreRoot, LivesInTheCacheFolderWithItsLinksResolved)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("real"));
    QFile::link(dir.filePath("real"), dir.filePath("cache"));
    const QByteArray old = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    const QString root = FeedbackAttachmentStore::defaultRoot();
    // The variable belongs to the whole process, so it is put back before the check, whatever its
    // outcome.
    qputenv("XDG_CACHE_HOME", old);
    // The expected path is made canonical as well, since the temporary folder may itself lie
    // behind a link.
    EXPECT_EQ(root, QFileInfo(dir.filePath("real")).canonicalFilePath() + "/com.sayloft/FeedbackAttachments-v1");
}

} // namespace
} // namespace sayloft
