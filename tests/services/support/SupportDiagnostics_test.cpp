/*
 * Checks a diagnostics log that numbers each accepted event, queues it and writes it as one JSON
 * line to current.jsonl. A new UTC day or the size cap moves that file to previous.jsonl, and
 * files that are too old or too large are deleted before the next entry goes in. The fixture gives
 * each test a temporary folder and a fake clock. Writing happens on a queue, so a test records,
 * flushes and only then reads the files. The last tests cover encoding and decoding of entries
 * without touching a file.
 */
#include "services/support/SupportDiagnostics.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;
using Entry = SupportDiagnostics::Entry;
constexpr int64_t cap = SupportDiagnostics::maxFileSize;

// Whole seconds from the system clock, not the fake one. The fraction is dropped, which matches
// the whole-second times that setModified writes.
double realNow()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec);
}

class SupportLogTest : public ::testing::Test {
protected:
    // The body runs after the log member is built but before a test can record, so the first entry
    // already sees this time.
    SupportLogTest()
    {
        // Written files carry real modification times; keep the fake wall clock beside them.
        clock.setWallTime(realNow());
    }

    std::string folder() const { return dir.filePath("Sayloft/SupportDiagnostics").toStdString(); }
    std::string file(const char* name) const { return folder() + "/" + name; }

    // A missing file reads as an empty string, so tests that care about the difference use exists.
    std::string read(const char* name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void put(const char* name, const std::string& content)
    {
        ::mkdir(dir.filePath("Sayloft").toLocal8Bit().constData(), 0700);
        ::mkdir(folder().c_str(), 0700);
        // The content goes in raw, bypassing the log, which lets tests plant old, oversized or
        // damaged files. The mkdir results are ignored because the folders may already exist.
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out << content;
    }
    // Access and modification times are both set, and on a link it would be the link's own times.
    // A failed assertion here returns only from this helper, and the test goes on.
    void setModified(const char* name, double secondsSince1970)
    {
        timespec times[2] {};
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secondsSince1970);
        ASSERT_EQ(::utimensat(AT_FDCWD, file(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    // Uses lstat, so a symbolic link counts as existing even if its target does not.
    bool exists(const char* name) const
    {
        struct stat st {};
        return ::lstat(file(name).c_str(), &st) == 0;
    }
    // Lines that do not decode are skipped silently, so the result can be shorter than the file.
    // Tests about foreign lines rely on this.
    std::vector<Entry> entries(const char* name) const
    {
        std::vector<Entry> result;
        std::istringstream lines(read(name));
        for (std::string line; std::getline(lines, line);) {
            if (auto e = Entry::fromJson(line))
                result.push_back(*e);
        }
        return result;
    }
    // A true flush means the queue has drained, not that the entry reached the file: the link and
    // lock tests pass this assertion and still count a drop.
    void recordAndFlush(Event event)
    {
        log.record(event);
        ASSERT_TRUE(log.flush(10));
    }
    // The line the next `record` will write with the clock as it stands.
    size_t nextLineLength(Event event)
    {
        // Mirrors what record fills in for an event without run, milliseconds or value. It does
        // not fit launch, which also carries a build record. The digits of the sequence and the
        // time affect the length, so call it just before recording and without moving the clock.
        // The extra 1 is the line feed.
        Entry e;
        e.session = log.session();
        e.sequence = log.lastSequence() + 1;
        e.pid = static_cast<int32_t>(::getpid());
        e.time = clock.now();
        e.uptime = clock.uptime();
        e.event = event;
        return e.toJson().size() + 1;
    }

    // Members are built in this order and destroyed in reverse. The log takes its path from dir,
    // so dir must come first, and the log is gone before the temporary folder is removed.
    QTemporaryDir dir;
    testing::FakeClock clock;
    SupportDiagnostics log { folder() };
};

TEST_F(SupportLogTest, EntriesCarryTheirFieldsAndOmitAbsentValues)
{
    log.record(Event::launch);
    log.record(Event::microphoneReady, 7, 412);
    log.record(Event::instanceGuardUnavailable, std::nullopt, std::nullopt, 13);
    ASSERT_TRUE(log.flush(10));

    const std::string text = read("current.jsonl");
    std::istringstream lines(text);
    std::vector<QJsonObject> objects;
    for (std::string line; std::getline(lines, line);)
        objects.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(text.back(), '\n');

    const QString session = objects[0]["session"].toString();
    EXPECT_FALSE(QUuid::fromString(session).isNull());
    EXPECT_EQ(session, session.toUpper());
    EXPECT_EQ(objects[0]["sequence"].toInteger(), 1);
    EXPECT_EQ(objects[0]["pid"].toInteger(), ::getpid());
    EXPECT_DOUBLE_EQ(objects[0]["time"].toDouble(), clock.now());
    EXPECT_DOUBLE_EQ(objects[0]["uptime"].toDouble(), clock.uptime());
    EXPECT_EQ(objects[0]["event"].toString(), "launch");
    EXPECT_TRUE(objects[0]["build"].isObject()) << "only launch carries the build record";
    const QJsonObject build = objects[0]["build"].toObject();
    EXPECT_TRUE(build["version"].isArray());
    EXPECT_EQ(build["os"].toArray().size(), 3);
    // Absent values leave the key out altogether instead of writing null.
    for (const char* key : { "run", "milliseconds", "value" })
        EXPECT_FALSE(objects[0].contains(key)) << key;

    EXPECT_EQ(objects[1]["event"].toString(), "microphoneReady");
    EXPECT_EQ(objects[1]["run"].toInteger(), 7);
    EXPECT_EQ(objects[1]["milliseconds"].toInteger(), 412);
    EXPECT_FALSE(objects[1].contains("value"));
    EXPECT_FALSE(objects[1].contains("build"));
    EXPECT_EQ(objects[2]["value"].toInteger(), 13);
    EXPECT_FALSE(objects[2].contains("run"));

    struct stat st {};
    ASSERT_EQ(::stat(folder().c_str(), &st), 0);
    // Only the owner may enter the folder or read and write the files, the lock file included.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* name : { "current.jsonl", ".lock" }) {
        ASSERT_EQ(::stat(file(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(SupportLogTest, EachLogHasItsOwnSessionAndStartsAtOne)
{
    recordAndFlush(Event::talkDown);
    {
        // Both logs append to the same file. The session tells their entries apart, since each log
        // counts from 1.
        SupportDiagnostics second(folder());
        second.record(Event::talkUp);
        ASSERT_TRUE(second.flush(10));
        EXPECT_NE(second.session(), log.session());
    }
    const auto written = entries("current.jsonl");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].sequence, 1u);
    EXPECT_EQ(written[1].sequence, 1u);
    EXPECT_NE(written[0].session, written[1].session);
}

TEST_F(SupportLogTest, ManyThreadsGetContiguousSequenceNumbersWrittenInOrder)
{
    constexpr int threads = 8;
    // Eight threads times 32 events is 256, the full backlog. The flush after each round empties
    // it, so the next 256 fit without drops.
    constexpr int perThread = 32; // 256 in all: never more than the backlog allows
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([this, t] {
                for (int i = 0; i < perThread; ++i)
                    log.record(Event::talkDown, t, i);
            });
        for (auto& w : workers)
            w.join();
        ASSERT_TRUE(log.flush(30));
    }
    const auto written = entries("current.jsonl");
    ASSERT_EQ(written.size(), 3u * threads * perThread);
    // Line i must hold number i + 1, over 768 lines. Taking a number and joining the queue
    // therefore have to be one step; otherwise two threads could queue in the wrong order.
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i].sequence, i + 1);
    // Within one thread, events keep the order in which it recorded them.
    std::vector<int64_t> expected(threads, 0);
    // The run field holds the thread and milliseconds its loop index. The expected index goes from
    // 0 to 31, then (31 + 1) % 32 brings it back to 0 for the next round.
    for (const auto& e : written) {
        ASSERT_EQ(*e.milliseconds, expected[*e.run]);
        expected[*e.run] = (expected[*e.run] + 1) % perThread;
    }
    EXPECT_EQ(log.droppedCount(), 0);
}

TEST_F(SupportLogTest, AFullBacklogCountsDropsWithoutUsingSequenceNumbers)
{
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // This task occupies the queue until release is set, so the writes behind it pile up. It uses
    // local variables by reference and must finish before the test returns.
    log.queue().post([&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    });
    for (int i = 0; i < 256; ++i)
        log.record(Event::talkDown);
    // The blocking task is not counted, only the 256 entries.
    EXPECT_EQ(log.pendingWrites(), 256);
    log.record(Event::talkUp);
    log.record(Event::talkUp);
    EXPECT_EQ(log.droppedCount(), 2);
    EXPECT_EQ(log.lastSequence(), 256u);
    {
        // Setting the flag under the mutex keeps the waiting task from missing the wake-up between
        // its check and its sleep.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(log.flush(30));
    recordAndFlush(Event::done);
    const auto written = entries("current.jsonl");
    ASSERT_EQ(written.size(), 257u);
    // The two refused events took no number, so done follows 256 directly as 257.
    EXPECT_EQ(written.back().sequence, 257u);
    EXPECT_EQ(written.back().event, Event::done);
    EXPECT_EQ(log.droppedCount(), 2);
}

TEST_F(SupportLogTest, ANewUtcDayRotatesEvenASmallFile)
{
    put("previous.jsonl", "old previous\n");
    put("current.jsonl", "yesterday\n");
    // Going back 86400 seconds always lands on the previous UTC day, yet stays well within the
    // two-day limit, so the file is rotated and not pruned.
    setModified("current.jsonl", clock.now() - 86400);
    recordAndFlush(Event::talkDown);
    EXPECT_EQ(read("previous.jsonl"), "yesterday\n") << "the older previous file is deleted first";
    EXPECT_EQ(entries("current.jsonl").size(), 1u);
    EXPECT_EQ(read("current.jsonl").find("yesterday"), std::string::npos);
}

TEST_F(SupportLogTest, SizeCapRotatesAtExactlyOneByteOver)
{
    struct Case {
        int64_t slack; // size + line + 1 - cap
        bool rotates;
    };
    for (const Case c : { Case { 1, true }, Case { 0, false } }) {
        SCOPED_TRACE(c.slack);
        ::unlink(file("previous.jsonl").c_str());
        // Solves the slack formula for size. If the next line takes 200 bytes, slack 0 gives a
        // file of cap - 201 bytes, which grows to cap - 1 and stays. Slack 1 gives cap - 200,
        // which would reach cap exactly, and that already rotates.
        const int64_t size = cap - 1 - static_cast<int64_t>(nextLineLength(Event::talkUp)) + c.slack;
        // The filler ends in a line feed, so the log has no cut line to finish and adds no extra
        // byte.
        put("current.jsonl", std::string(static_cast<size_t>(size - 1), 'x') + "\n");
        setModified("current.jsonl", clock.now());
        recordAndFlush(Event::talkUp);
        EXPECT_EQ(exists("previous.jsonl"), c.rotates);
        const auto length = static_cast<int64_t>(read("current.jsonl").size());
        // After a rotation the file holds only the new line. Its length is compared with that of
        // the following entry, which is equal because the clock stands still and both sequence
        // numbers have one digit.
        EXPECT_EQ(length, c.rotates ? static_cast<int64_t>(nextLineLength(Event::talkUp)) : cap - 1);
        EXPECT_LE(length, cap);
    }
}

TEST_F(SupportLogTest, ExpiredOrOversizedFilesArePrunedFirst)
{
    put("previous.jsonl", "older than two days\n");
    // Two days are 172800 seconds, so this is one second too old. The 172000 used further down is
    // still inside the limit.
    setModified("previous.jsonl", clock.now() - 172801);
    recordAndFlush(Event::talkDown);
    EXPECT_FALSE(exists("previous.jsonl"));

    // This file is fresh, so only its size, one byte over the cap, can be the reason it goes.
    put("previous.jsonl", std::string(cap + 1, 'x'));
    recordAndFlush(Event::talkDown);
    EXPECT_FALSE(exists("previous.jsonl"));

    put("previous.jsonl", "recent enough\n");
    setModified("previous.jsonl", clock.now() - 172000);
    recordAndFlush(Event::talkDown);
    EXPECT_TRUE(exists("previous.jsonl"));

    // Time moves on two days with the fake clock: the whole log is gone before the next entry.
    clock.setWallTime(clock.now() + 172801);
    // The clock has already moved, so both files get a time 172801 seconds before the new now. The
    // current file must be deleted too: if it were merely rotated, previous.jsonl would exist
    // again.
    setModified("current.jsonl", clock.now() - 172801);
    setModified("previous.jsonl", clock.now() - 172801);
    recordAndFlush(Event::talkUp);
    EXPECT_FALSE(exists("previous.jsonl"));
    const auto written = entries("current.jsonl");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].event, Event::talkUp);
}

TEST_F(SupportLogTest, CutOrForeignLinesNeverStopNewEntries)
{
    // Three kinds of bad line: plain text, an object without the needed keys, and an entry cut off
    // before its line feed. If the new entry were joined to the cut one, neither would decode.
    put("current.jsonl", "not json at all\n{\"session\":\"x\"}\n{\"session\":\"ABC\",\"seq");
    setModified("current.jsonl", clock.now());
    recordAndFlush(Event::talkDown);
    const std::string text = read("current.jsonl");
    EXPECT_EQ(text.rfind("{\"session\":\"ABC\",\"seq\n", 0), std::string::npos);
    EXPECT_NE(text.find("\"seq\n{"), std::string::npos) << "the cut line gets its own line feed";
    const auto written = entries("current.jsonl");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].event, Event::talkDown);
    EXPECT_EQ(log.droppedCount(), 0);
}

TEST_F(SupportLogTest, SymbolicLinksAreNeverFollowed)
{
    const std::string target = dir.filePath("elsewhere.txt").toStdString();
    {
        std::ofstream out(target);
        out << "precious\n";
    }
    // The link is removed at the end of each round, so each name is tested with the other one not
    // linked.
    for (const char* name : { "current.jsonl", "previous.jsonl" }) {
        SCOPED_TRACE(name);
        // Creates the folder, without which the link could not be made.
        put("placeholder", "");
        ASSERT_EQ(::symlink(target.c_str(), file(name).c_str()), 0);
        const int64_t before = log.droppedCount();
        recordAndFlush(Event::talkDown);
        recordAndFlush(Event::talkUp);
        // A link under either name drops both entries, even when it is previous.jsonl and not the
        // file being appended to. The count carries over between rounds, hence the comparison with
        // before.
        EXPECT_EQ(log.droppedCount(), before + 2);
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious\n");
        struct stat st {};
        ASSERT_EQ(::lstat(file(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself is left as it is";
        ::unlink(file(name).c_str());
    }
}

TEST_F(SupportLogTest, ALinkedFolderStopsEveryWrite)
{
    const QString real = dir.filePath("real");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Sayloft")));
    // The folder itself becomes the link, which works because building the log has not created it
    // yet.
    ASSERT_EQ(::symlink(real.toLocal8Bit().constData(), folder().c_str()), 0);
    recordAndFlush(Event::talkDown);
    EXPECT_EQ(log.droppedCount(), 1);
    EXPECT_TRUE(QDir(real).isEmpty());
}

TEST_F(SupportLogTest, AFolderLockHeldElsewhereDropsOnlyThatEntry)
{
    put("placeholder", "");
    const int fd = ::open(file(".lock").c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file description, so this descriptor shuts out the log's own one
    // even within the same process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    recordAndFlush(Event::talkDown);
    EXPECT_EQ(log.droppedCount(), 1);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    recordAndFlush(Event::talkUp);
    EXPECT_EQ(log.droppedCount(), 1);
    const auto written = entries("current.jsonl");
    ASSERT_EQ(written.size(), 1u);
    // The entry dropped for the lock had already taken number 1, so its loss leaves a gap. An
    // event refused by a full backlog, in contrast, uses no number.
    EXPECT_EQ(written[0].sequence, 2u);
}

TEST_F(SupportLogTest, TheExitFlushWritesWhatIsQueued)
{
    for (int i = 0; i < 20; ++i)
        log.record(Event::pasteQueued);
    log.record(Event::terminating);
    log.flushAtExit();
    const auto written = entries("current.jsonl");
    // Calling back on an empty vector is undefined, so the test has to stop here if nothing was
    // written.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back().event, Event::terminating);
}

TEST(SupportEntry, DecodingNeedsTheSixKeysAndAKnownEvent)
{
    const std::string session = "\"session\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\"";
    // Holds five of the six required keys; the cases add event or leave it out.
    const std::string base = session + ",\"sequence\":3,\"pid\":10,\"time\":1.5,\"uptime\":2";
    struct Case {
        std::string line;
        bool decodes;
    };
    // A null run counts as absent, but a run given as a string rejects the line. Event names are
    // case-sensitive, the session must be a UUID, and a missing uptime or closing brace also
    // fails.
    const Case cases[] = {
        { "{" + base + ",\"event\":\"talkDown\"}", true },
        { "{" + base + ",\"event\":\"talkDown\",\"run\":null}", true },
        { "{" + base + ",\"event\":\"talkDown\",\"run\":4,\"milliseconds\":5,\"value\":-6}", true },
        { "{" + base + ",\"event\":\"talkdown\"}", false },
        { "{" + base + ",\"event\":\"talkDown\",\"run\":\"4\"}", false },
        { "{" + base + "}", false },
        { "{" + session + ",\"sequence\":3,\"pid\":10,\"time\":1.5,\"event\":\"talkDown\"}", false },
        { "{" + base + ",\"event\":\"talkDown\"", false },
        { "{\"session\":\"nope\",\"sequence\":3,\"pid\":10,\"time\":1.5,\"uptime\":2,\"event\":\"done\"}", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Entry::fromJson(c.line).has_value(), c.decodes) << c.line;
}

TEST(SupportEntry, EncodingRoundTrips)
{
    Entry e;
    e.session = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    e.sequence = 12;
    e.pid = 99;
    e.time = 1765700000.123456;
    e.uptime = 3.25;
    e.event = Event::launch;
    e.value = 5;
    e.build = SupportDiagnostics::Build { { 0, 1, 0 }, 7, { 6, 1, 0 } };
    const auto back = Entry::fromJson(e.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->session, e.session);
    EXPECT_EQ(back->sequence, 12u);
    // The doubles are compared exactly, so the encoder must write enough digits for
    // 1765700000.123456 to come back as the same value.
    EXPECT_EQ(back->time, e.time);
    EXPECT_EQ(back->value, 5);
    // A value that was never set must come back absent, not as zero.
    EXPECT_FALSE(back->run);
    EXPECT_EQ(back->build, e.build);
}

TEST(SupportEntry, EveryEventNameRoundTripsInDeclarationOrder)
{
    EXPECT_EQ(eventName(Event::launch), "launch");
    EXPECT_EQ(eventName(Event::commandVPosted), "commandVPosted");
    EXPECT_EQ(eventName(Event::monitorGap), "monitorGap");
    // Pins a position late in the list: adding or removing an event before it shifts the number
    // and fails here.
    EXPECT_EQ(static_cast<int>(Event::clipboardRestoreSkipped), 34);
    // The cast relies on event values running from 0 to eventCount - 1 without gaps.
    for (int i = 0; i < SupportDiagnostics::eventCount; ++i)
        EXPECT_EQ(eventFromName(eventName(static_cast<Event>(i))), static_cast<Event>(i));
}

} // namespace
} // namespace sayloft
