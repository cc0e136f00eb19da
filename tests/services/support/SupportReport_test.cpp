/*
 * Checks how the support report is built from the log files, exported and saved. Selection and
 * encoding are tested directly on entries, while the export tests put log files into a temporary
 * folder, build a log and a report on it and run the event loop until the callback has answered.
 * An export runs on the log's own queue and its deadline follows the fake clock, so holding that
 * queue and advancing the clock gives a busy and a timed-out answer in a fixed order. The saving
 * tests compare the folder's full file list, so that a leftover partial file shows.
 */
#include "services/support/SupportReport.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <thread>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;
using Entry = SupportDiagnostics::Entry;
using ReportError = SupportDiagnostics::ReportError;
using testing::FakeClock;
using testing::processEventsUntil;

// Only the time, event and sequence vary; the milliseconds stay at their default unless a test
// fills them in.
Entry entryAt(double time, Event event = Event::talkDown, uint64_t sequence = 1)
{
    Entry e;
    e.session = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    e.sequence = sequence;
    e.pid = 42;
    e.time = time;
    e.uptime = 7;
    e.event = event;
    return e;
}

class SupportReportTest : public ::testing::Test {
protected:
    // The folder does not exist until put() makes it, so a test that puts nothing hands the log a
    // path with no folder.
    std::string folder() const { return dir.filePath("log").toStdString(); }
    void put(const char* name, const std::string& content)
    {
        QDir().mkpath(QString::fromStdString(folder()));
        // Written byte for byte, with no newline added: content that stops in mid-line stays a cut
        // line.
        std::ofstream out(folder() + "/" + name, std::ios::binary | std::ios::trunc);
        out << content;
    }
    // Runs an export and waits for its one answer (and a little longer, for a second one).
    std::vector<SupportReport::Result> exportOnce(SupportReport& report, double timeout = 5.0)
    {
        std::vector<SupportReport::Result> answers;
        report.exportReport(timeout, [&](const SupportReport::Result& r) { answers.push_back(r); });
        processEventsUntil([&] { return !answers.empty(); });
        return answers;
    }

    QTemporaryDir dir;
    FakeClock clock;
    // Members outlive the locals of a test body, so the reports made there never hold a pointer to
    // a destroyed context.
    QObject context;
};

TEST(SupportReportSelection, KeepsTheLast48HoursAndOneMinuteAheadInFileOrder)
{
    // 48 hours are 172800 s, so with now at 2000000 the oldest time kept is 1827200.
    const double now = 2'000'000;
    struct Case {
        double time;
        bool kept;
    };
    // The times are out of order, so a selection that sorted by time would give the sequences 1,
    // 6, 5, 3 instead of 1, 3, 5, 6.
    const Case cases[] = {
        { now - 172800, true },       // exactly 48 hours back
        { now - 172800.001, false },  // just older
        { now + 60, true },           // one minute of clock skew ahead
        { now + 60.001, false },      // further ahead
        { now, true },
        { now - 5, true },
    };
    std::vector<Entry> entries;
    uint64_t sequence = 0;
    for (const auto& c : cases)
        entries.push_back(entryAt(c.time, Event::talkDown, ++sequence));
    const auto kept = SupportReport::selectRecent(entries, now);
    std::vector<uint64_t> keptSequences;
    for (const auto& e : kept)
        keptSequences.push_back(e.sequence);
    std::vector<uint64_t> expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].kept)
            expected.push_back(i + 1);
    }
    EXPECT_EQ(keptSequences, expected); // order unchanged, not re-sorted
}

TEST(SupportReportBody, FixedEventsGiveSortedKeysAtEveryLevelPrettyPrinted)
{
    Entry delayed = entryAt(1'700'000'010, Event::mainResponseDelayed, 2);
    delayed.milliseconds = 6012;
    const QByteArray data = SupportReport::encode(1'700'000'020.5, 3, { entryAt(1'700'000'000), delayed });
    const QString text = QString::fromUtf8(data);
    EXPECT_TRUE(text.contains("\n    \"droppedSinceLaunch\": 3,\n")) << text.toStdString(); // pretty printed
    // Alphabetical at the top level and inside entries.
    EXPECT_LT(text.indexOf("droppedSinceLaunch"), text.indexOf("\"events\""));
    EXPECT_LT(text.indexOf("\"events\""), text.indexOf("generatedAt"));
    EXPECT_LT(text.indexOf("generatedAt"), text.indexOf("\"schema\""));
    EXPECT_LT(text.indexOf("\"event\""), text.indexOf("\"milliseconds\""));
    // The search for the second entry's keys starts at its event name, so a key of the first entry
    // cannot satisfy it.
    const auto second = text.indexOf("mainResponseDelayed");
    EXPECT_LT(text.indexOf("\"milliseconds\"", second), text.indexOf("\"pid\"", second));

    const QJsonObject report = QJsonDocument::fromJson(data).object();
    EXPECT_EQ(report.value("schema").toInt(), 1);
    EXPECT_DOUBLE_EQ(report.value("generatedAt").toDouble(), 1'700'000'020.5);
    EXPECT_EQ(report.value("droppedSinceLaunch").toInt(), 3);
    const QJsonArray events = report.value("events").toArray();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].toObject().value("event").toString(), "talkDown");
    EXPECT_EQ(events[1].toObject().value("event").toString(), "mainResponseDelayed");
    EXPECT_EQ(events[1].toObject().value("milliseconds").toInt(), 6012);
    // Each entry reads back as the entry it was.
    const auto back = Entry::fromJson(QJsonDocument(events[1].toObject()).toJson(QJsonDocument::Compact).toStdString());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->milliseconds, 6012);
    EXPECT_EQ(back->sequence, 2u);
}

TEST_F(SupportReportTest, ReadsPreviousThenCurrentSkippingCutAndUnknownLines)
{
    const double now = clock.now();
    put("previous.jsonl", entryAt(now - 100, Event::launch, 1).toJson() + "\n");
    // Between two good lines stand an event name that does not exist and an empty line; the last
    // entry is cut to 20 characters and has no newline. Only these are dropped, so three names
    // remain, with the one from the previous file first.
    put("current.jsonl", entryAt(now - 50, Event::talkDown, 2).toJson() + "\n"
            + "{\"event\":\"noSuchEvent\",\"session\":\"S\"}\n\n"
            + entryAt(now - 40, Event::talkUp, 3).toJson() + "\n"
            + entryAt(now - 30, Event::done, 4).toJson().substr(0, 20)); // a cut last line
    SupportDiagnostics log(folder());
    SupportReport report(log, &context);
    const auto answers = exportOnce(report);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(answers[0]));
    const QJsonArray events = QJsonDocument::fromJson(std::get<QByteArray>(answers[0])).object().value("events").toArray();
    std::vector<QString> names;
    for (const auto& e : events)
        names.push_back(e.toObject().value("event").toString());
    EXPECT_EQ(names, (std::vector<QString> { "launch", "talkDown", "talkUp" }));
}

TEST_F(SupportReportTest, AnEmptyOrMissingLogGivesSchemaOneAndNoEvents)
{
    SupportDiagnostics log(folder());
    SupportReport report(log, &context);
    const auto answers = exportOnce(report);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(answers.at(0)));
    const QJsonObject object = QJsonDocument::fromJson(std::get<QByteArray>(answers[0])).object();
    EXPECT_EQ(object.value("schema").toInt(), 1);
    EXPECT_TRUE(object.value("events").isArray());
    EXPECT_TRUE(object.value("events").toArray().isEmpty());
    // keys() returns the names sorted by itself, so this proves the exact set of keys, not their
    // order in the report's text.
    EXPECT_EQ(object.keys(), (QStringList { "droppedSinceLaunch", "events", "generatedAt", "schema" }));
}

TEST_F(SupportReportTest, ALogFileThatIsALinkIsUnavailable)
{
    // The target holds a valid, recent entry, so the link itself is what makes the export fail.
    // put() also creates the folder the link goes into.
    put("target.jsonl", entryAt(clock.now()).toJson() + "\n");
    ASSERT_EQ(::symlink((folder() + "/target.jsonl").c_str(), (folder() + "/current.jsonl").c_str()), 0);
    SupportDiagnostics log(folder());
    SupportReport report(log, &context);
    const auto answers = exportOnce(report);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<ReportError>(answers[0]));
    EXPECT_EQ(std::get<ReportError>(answers[0]), ReportError::unavailable);
}

TEST_F(SupportReportTest, ASecondExportWhileTheFirstBuildsIsBusyAndASlowBuildTimesOutOnce)
{
    SupportDiagnostics log(folder());
    SupportReport report(log, &context);
    // Hold the log's queue so the build cannot start.
    std::atomic<bool> release = false;
    // Polls an atomic flag, because the flag is set on the test's thread while this job runs on
    // the queue's. As long as it loops, the build posted behind it waits.
    log.queue().post([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    std::vector<SupportReport::Result> first, second, third;
    report.exportReport(5.0, [&](const SupportReport::Result& r) { first.push_back(r); });
    report.exportReport(5.0, [&](const SupportReport::Result& r) { second.push_back(r); });
    processEventsUntil([&] { return !second.empty(); });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(std::get<ReportError>(second[0]), ReportError::busy);
    EXPECT_TRUE(first.empty());

    clock.advance(5.0);
    processEventsUntil([&] { return !first.empty(); });
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(std::get<ReportError>(first[0]), ReportError::timedOut);

    // The timed-out build still runs: until it ends, a new export is busy.
    report.exportReport(5.0, [&](const SupportReport::Result& r) { third.push_back(r); });
    processEventsUntil([&] { return !third.empty(); });
    EXPECT_EQ(std::get<ReportError>(third.at(0)), ReportError::busy);

    release = true;
    // Must follow the release, as the held job would otherwise keep the queue from emptying. Once
    // the queue has run, the event loop gets its chance to deliver the late result, so the count
    // below would show a second answer.
    log.flush(2.0);
    testing::processEvents();
    EXPECT_EQ(first.size(), 1u) << "the late build result is dropped";
    // Succeeds only because the late build's end also cleared the busy state.
    const auto after = exportOnce(report);
    EXPECT_TRUE(std::holds_alternative<QByteArray>(after.at(0)));
}

class AtomicSaveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Sayloft Support Report.json"); }
    // Hidden files count too, since a temporary file left behind may have a name starting with a
    // dot.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(AtomicSaveTest, WritesTheWholeDocumentAndReplacesAnOldFile)
{
    {
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QByteArray data = SupportReport::encode(1, 0, {});
    EXPECT_FALSE(SupportReport::writeAtomically(path(), data));
    QFile saved(path());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), data);
    EXPECT_EQ(files(), QStringList { "Sayloft Support Report.json" });
}

TEST_F(AtomicSaveTest, AFolderThatCannotBeWrittenGivesAnErrorAndNoFile)
{
    // A plain file where the folder should be: no permission bit lets anyone, root included, write there.
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto error = SupportReport::writeAtomically(dir.filePath("not-a-folder/report.json"), "{}");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(files(), QStringList { "not-a-folder" });
}

TEST_F(AtomicSaveTest, AFullDiskLeavesTheOldFileAsItWasAndNoPartialFile)
{
    {
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous report");
    }
    // A file-size limit makes the write fail as a full disk does (EFBIG instead of ENOSPC).
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit drops, so it can be raised again without privileges. The 64 KiB written
    // below are far over these 1024 bytes.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto error = SupportReport::writeAtomically(path(), QByteArray(64 * 1024, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit holds for the whole process, so it and the handler are put back before the
    // assertion, which would leave the function on failure.
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(error);
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "previous report");
    EXPECT_EQ(files(), QStringList { "Sayloft Support Report.json" });
}

TEST_F(AtomicSaveTest, SaveReportAnswersOnTheMainThreadWithTheError)
{
    QObject context;
    SupportDiagnostics log(dir.filePath("log").toStdString());
    SupportReport report(log, &context);
    // Tells no answer yet from an empty one: here an empty string means that the save worked.
    std::optional<QString> answer;
    report.saveReport(dir.filePath("missing/folder/x.json"), "{}", [&](const QString& e) { answer = e; });
    processEventsUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->isEmpty());
    // Without the reset the next wait would end at once on the first answer.
    answer.reset();
    report.saveReport(path(), "{}", [&](const QString& e) { answer = e; });
    processEventsUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->isEmpty());
    EXPECT_TRUE(QFile::exists(path()));
}

} // namespace
} // namespace sayloft
