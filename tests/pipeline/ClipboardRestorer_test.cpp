/*
 * Pins down when a ClipboardRestorer puts the user's clipboard back after a paste and when it
 * leaves the clipboard alone. The fixture joins a fake clipboard, a fake clock and an event
 * recorder; paste() plays one dictation by taking a snapshot, writing the transcript and arming
 * the restorer with the change count of that write. A test then moves the clock, lets the target
 * fetch or lets the user copy again, and compares clipboard contents, recorded events and debug
 * lines with what that sequence should leave behind.
 */
#include "pipeline/ClipboardRestorer.h"

#include "support/FakeClipboard.h"
#include "support/FakeClock.h"
#include "support/RecordedEvents.h"

#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <mutex>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;
using testing::FakeClipboard;

// Global because the sink is a free function with no fixture to write to. The fixture's
// constructor empties it, so a test can compare the whole vector with its own lines.
std::vector<std::string> debugLines;
std::mutex debugMutex;

void captureDebug(applog::Level level, std::string_view line)
{
    std::lock_guard lock(debugMutex);
    // Lines of other levels are dropped, so they cannot upset the exact comparisons of debugLines.
    if (level == applog::Level::debug)
        debugLines.emplace_back(line);
}

// Two types with data in one item, so a full snapshot has one item of size 2. The PNG signature is
// passed with its length, 8 bytes.
const FakeClipboard::Item userItem = {
    { "text/html", QByteArray("<b>kept</b>") },
    { "image/png", QByteArray("\x89PNG\r\n\x1a\n", 8) },
};

class ClipboardRestorerTest : public ::testing::Test {
protected:
    ClipboardRestorerTest()
    {
        debugLines.clear();
        applog::setSinkForTesting(&captureDebug);
    }
    // Runs before the members are destroyed: a reading still held, say after a failed assertion,
    // is let go while the restorer and the clipboard exist. Clearing the sink keeps later tests
    // from logging into captureDebug.
    ~ClipboardRestorerTest() override
    {
        clipboard->releaseReadings();
        applog::setSinkForTesting(nullptr);
    }

    // What the text inserter does around one paste: snapshot, write, arm.
    int64_t paste(const char* text, std::optional<ClipboardSnapshot> reuse = std::nullopt)
    {
        ClipboardSnapshot snapshot = reuse ? *reuse : restorer.captureSnapshot(0.3);
        clipboard->writeString(QString::fromUtf8(text));
        // Read after the write, so the count stands for the transcript itself. A count taken
        // before it would make the transcript look like a newer copy, and the restore would be
        // skipped.
        const int64_t count = clipboard->changeCount();
        restorer.arm(std::move(snapshot), count);
        return count;
    }

    // Declared first, so the fake clock is in place before the restorer is built and is destroyed
    // after it.
    testing::FakeClock clock;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    testing::RecordedEvents events;
    ClipboardRestorer restorer { clipboard, events.recorder() };
};

// A type without data is left out while its neighbours keep their order, and an item left with no
// types goes too: two items with three and one types become one item with two.
TEST_F(ClipboardRestorerTest, SnapshotKeepsReadableTypesInOrderAndDropsEmptyItems)
{
    clipboard->userCopies({
        { { "text/plain", QByteArray("a") }, { "image/png", std::nullopt }, { "text/html", QByteArray("<i>a</i>") } },
        { { "application/x-unreadable", std::nullopt } },
    });
    const ClipboardSnapshot snapshot = restorer.captureSnapshot(0.3);
    ASSERT_EQ(snapshot.items.size(), 1u);
    EXPECT_EQ(snapshot.items[0],
        (ClipboardItem { { "text/plain", QByteArray("a") }, { "text/html", QByteArray("<i>a</i>") } }));
}

// With nothing to put back, arming records its event but schedules no timer. The pair stays
// pending with an empty snapshot, and even 5 s later, past the 3 s limit, the transcript is still
// there.
TEST_F(ClipboardRestorerTest, EmptyClipboardArmsNothingAndLeavesTheTranscript)
{
    paste("hello");
    EXPECT_EQ(events.all(), (std::vector<testing::RecordedEvent> { { Event::clipboardRestoreArmed, {}, 0 } }));
    EXPECT_EQ(clock.pendingTimers(), 0u);
    ASSERT_TRUE(restorer.pending());
    EXPECT_TRUE(restorer.pending()->snapshot.isEmpty());
    clock.advance(5);
    EXPECT_EQ(clipboard->writtenString(), QString("hello"));
}

// An early fetch does not hasten the restore: it comes between 0.59 s and 0.61 s after arming,
// although the target fetched at 0 s.
TEST_F(ClipboardRestorerTest, RestoresAfterTheDelayOnceTheTargetFetched)
{
    clipboard->userCopies({ userItem });
    paste("hello");
    clipboard->targetFetches();
    clock.advance(0.59);
    EXPECT_EQ(clipboard->writtenString(), QString("hello")) << "not before 0.6 s";
    clock.advance(0.02);
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem });
    EXPECT_EQ(events.events(), (std::vector { Event::clipboardRestoreArmed, Event::clipboardRestored }));
    EXPECT_FALSE(restorer.pending());
    EXPECT_EQ(debugLines, std::vector<std::string> { "clipboard restored after auto-paste" });
}

TEST_F(ClipboardRestorerTest, SlowTargetGetsTheTranscriptBeforeTheRestore)
{
    clipboard->userCopies({ userItem });
    paste("hello");
    clock.advance(1.5);
    EXPECT_EQ(clipboard->writtenString(), QString("hello")) << "the target has not fetched yet";
    // The 0.6 s have long passed, so the fetch alone triggers the restore; the clock does not move
    // between this call and the check.
    clipboard->targetFetches();
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem });
    EXPECT_EQ(events.count(Event::clipboardRestored), 1);
}

TEST_F(ClipboardRestorerTest, TargetThatNeverFetchesGetsTheRestoreAtThreeSeconds)
{
    clipboard->userCopies({ userItem });
    paste("hello");
    clock.advance(2.99);
    EXPECT_EQ(clipboard->writtenString(), QString("hello"));
    clock.advance(0.02);
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem });
    // Runs well past both time limits to show that the pair is used up and no second restore
    // follows.
    clock.advance(5);
    EXPECT_EQ(events.count(Event::clipboardRestored), 1);
}

// The user's copy at 0.3 s changes the count the restorer was armed with. When the delay ends,
// before 0.7 s, the mismatch is recorded as a skip and the new content stays.
TEST_F(ClipboardRestorerTest, ANewCopyBeforeTheRestoreIsLeftAlone)
{
    clipboard->userCopies({ userItem });
    paste("hello");
    clipboard->targetFetches();
    clock.advance(0.3);
    clipboard->userCopiesText("newer");
    clock.advance(0.4);
    EXPECT_EQ(clipboard->contents(), (std::vector<FakeClipboard::Item> { { { "UTF8_STRING", QByteArray("newer") } } }));
    EXPECT_EQ(events.events(), (std::vector { Event::clipboardRestoreArmed, Event::clipboardRestoreSkipped }));
    EXPECT_EQ(debugLines, std::vector<std::string> { "clipboard restore skipped (clipboard changed since paste)" });
    clock.advance(5);
    EXPECT_EQ(events.count(Event::clipboardRestoreSkipped), 1);
}

// The first pair is armed at 0 s, the second at 0.3 s. At 0.65 s the first would have been due,
// yet "two" stays; at 0.95 s the second restores the user's item. The replaced pair must not
// report a skip either, although its count no longer matches.
TEST_F(ClipboardRestorerTest, ANewerArmReplacesTheEarlierPair)
{
    clipboard->userCopies({ userItem });
    const int64_t first = paste("one");
    clipboard->targetFetches();
    clock.advance(0.3);
    // The second dictation reuses the waiting snapshot while the first transcript is still there.
    ASSERT_EQ(clipboard->changeCount(), first);
    // A fresh capture here would save "one" as if the user had copied it, and the real content
    // would be lost.
    paste("two", restorer.pending()->snapshot);
    clipboard->targetFetches();
    clock.advance(0.35); // the first arm's 0.6 s: its pair is gone
    EXPECT_EQ(clipboard->writtenString(), QString("two"));
    clock.advance(0.3);
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem });
    clock.advance(5);
    EXPECT_EQ(events.count(Event::clipboardRestored), 1);
    EXPECT_EQ(events.count(Event::clipboardRestoreSkipped), 0);
}

TEST_F(ClipboardRestorerTest, RestoreReplacesTheWholeTranscript)
{
    clipboard->userCopies({ { { "text/uri-list", QByteArray("file:///tmp/a\r\n") } } });
    paste("hello");
    clipboard->targetFetches();
    // Exactly 0.6 s is enough: the delay's end is included.
    clock.advance(0.6);
    const auto contents = clipboard->contents();
    ASSERT_EQ(contents.size(), 1u);
    ASSERT_EQ(contents[0].size(), 1u);
    EXPECT_EQ(contents[0][0].type, "text/uri-list");
    // The transcript must not survive as an extra type beside the restored one.
    EXPECT_FALSE(clipboard->writtenString());
}

TEST_F(ClipboardRestorerTest, SlowCaptureGivesAnEmptySnapshotAndTheNextOneStillWorks)
{
    clipboard->userCopies({ userItem });
    clipboard->holdReadings();
    // The call returns although the reading is held and the test never advances the fake clock. A
    // timeout counts as an empty snapshot, not as an error.
    EXPECT_TRUE(restorer.captureSnapshot(0.02).isEmpty());
    EXPECT_EQ(debugLines, std::vector<std::string> { "clipboard capture timed out — preserving nothing this dictation" });
    clipboard->releaseReadings();
    // The wide limit leaves the released reading time to finish, so this checks that the timed-out
    // capture does not block the next one.
    const ClipboardSnapshot next = restorer.captureSnapshot(5);
    ASSERT_EQ(next.items.size(), 1u);
    EXPECT_EQ(next.items[0].size(), 2u);
}

TEST_F(ClipboardRestorerTest, ScheduledRestoresOfADestroyedRestorerDoNothing)
{
    clipboard->userCopies({ userItem });
    {
        ClipboardRestorer shortLived { clipboard, events.recorder() };
        // No transcript is written, so the change count still matches and a living restorer would
        // restore. The fixture's own restorer is never armed, so the zero count below speaks for
        // this one alone.
        shortLived.arm(shortLived.captureSnapshot(1), clipboard->changeCount());
    }
    clock.advance(5);
    EXPECT_EQ(events.count(Event::clipboardRestored), 0);
}

TEST_F(ClipboardRestorerTest, PrimaryComesBackAfterItsFetchEvenWhenTheClipboardWasEmpty)
{
    auto primary = std::make_shared<FakeClipboard>();
    ClipboardRestorer both { clipboard, events.recorder(), primary };
    const FakeClipboard::Item selection = { { "UTF8_STRING", QByteArray("selected") } };
    primary->userCopies({ selection });

    const ClipboardSnapshot clipboardBefore = both.captureSnapshot(0.3);
    const ClipboardSnapshot primaryBefore = both.capturePrimarySnapshot(0.3);
    clipboard->writeString("pasted");
    primary->writeString("pasted");
    // Each selection is armed with its own snapshot and change count, so one can be restored while
    // the other has nothing to restore. The pair still records a single armed event.
    both.arm(clipboardBefore, clipboard->changeCount(), ClipboardRestorer::Pending { primaryBefore, primary->changeCount() });
    EXPECT_EQ(events.all(), (std::vector<testing::RecordedEvent> { { Event::clipboardRestoreArmed, {}, 0 } }));

    clock.advance(2.0);
    EXPECT_EQ(primary->writtenString(), QString("pasted")) << "not before the terminal fetched it";
    // At 2.0 s the 0.6 s delay is over, so this fetch restores PRIMARY at once. It leaves a debug
    // line but no clipboardRestored event.
    primary->targetFetches();
    EXPECT_EQ(primary->contents(), std::vector<FakeClipboard::Item> { selection });
    EXPECT_EQ(debugLines, std::vector<std::string> { "primary selection restored after auto-paste" });
    // The empty clipboard snapshot stays waiting, as without PRIMARY: the transcript stays.
    ASSERT_TRUE(both.pending());
    EXPECT_TRUE(both.pending()->snapshot.isEmpty());
    clock.advance(5);
    EXPECT_EQ(clipboard->writtenString(), QString("pasted"));
    EXPECT_EQ(events.count(Event::clipboardRestored), 0);
}

} // namespace
} // namespace sayloft
