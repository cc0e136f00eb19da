#include "pipeline/DictationPasteQueue.h"

#include "platform/base/Log.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Outcome = DictationPasteQueue::Outcome;
using testing::FakeClock;

void discardLog(applog::Level, std::string_view) {}

// Runs come to the queue while another run is being inserted (the insertion below queues
// them), so the queue holds several entries and each run waits for its turn.
class DictationPasteQueueTest : public ::testing::Test {
protected:
    DictationPasteQueueTest()
    {
        applog::setSinkForTesting(&discardLog); // the watchdog's error line
        queue.onInserted = [this](Outcome outcome) { reported.push_back(outcome); };
    }
    ~DictationPasteQueueTest() override { applog::setSinkForTesting(nullptr); }

    // Queues the run and keeps its result once it arrives.
    void enqueue(int run, const char* text)
    {
        [](DictationPasteQueue& q, int r, QString t, std::map<int, std::optional<Outcome>>& into) -> QCoro::Task<void> {
            into[r] = co_await q.enqueue(r, t, true);
        }(queue, run, QString::fromUtf8(text), results);
    }

    FakeClock clock;
    DictationRunTracker runs { nullptr };
    std::vector<QString> inserted;
    std::vector<int> queued;
    std::vector<Outcome> reported;
    std::map<int, std::optional<Outcome>> results;
    std::function<void(int run)> whileInserting;

    // Runs 2 and 3 join the queue while run 1 is being inserted; then the queue drains.
    void queueThreeRunsTheLastTwoWhileTheFirstIsInserted()
    {
        while (runs.lastRun() < 3)
            runs.start();
        whileInserting = [this](int run) {
            if (run == 1) {
                enqueue(2, "two");
                enqueue(3, "three");
            }
        };
        enqueue(1, "one");
        clock.advance(1);
    }
    DictationPasteQueue queue {
        [this](const QString& text, bool, std::optional<int> run) {
            inserted.push_back(text);
            if (whileInserting && run)
                whileInserting(*run);
            return Outcome::pastedAtCursor;
        },
        runs, [this](int run) { queued.push_back(run); }
    };
};

TEST_F(DictationPasteQueueTest, RunsAreInsertedInQueueOrderAndEachGetsItsOwnOutcome)
{
    queueThreeRunsTheLastTwoWhileTheFirstIsInserted();
    EXPECT_EQ(inserted, (std::vector<QString> { "one", "two", "three" }));
    EXPECT_EQ(queued, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(reported.size(), 3u);
    ASSERT_EQ(results.size(), 3u);
    for (const auto& [run, outcome] : results)
        EXPECT_EQ(outcome, Outcome::pastedAtCursor) << "run " << run;
}

TEST_F(DictationPasteQueueTest, EntryAbandonedBeforeItsTurnIsNeverInsertedAndGetsNoOutcome)
{
    runs.start();
    runs.start();
    runs.watch(2, CancelToken {}, 0.05, nullptr); // fires during the pause after run 1
    queueThreeRunsTheLastTwoWhileTheFirstIsInserted();
    EXPECT_EQ(inserted, (std::vector<QString> { "one", "three" }));
    EXPECT_EQ(reported.size(), 2u) << "nothing is reported for the abandoned entry";
    EXPECT_EQ(results[1], Outcome::pastedAtCursor);
    ASSERT_TRUE(results.contains(2));
    EXPECT_EQ(results[2], std::nullopt);
    EXPECT_EQ(results[3], Outcome::pastedAtCursor);
}

TEST_F(DictationPasteQueueTest, RunAbandonedAfterItsInsertionKeepsItsOutcome)
{
    runs.start();
    runs.start();
    whileInserting = [this](int run) {
        if (run == 1)
            enqueue(2, "two");
        if (run == 2)
            runs.watch(2, CancelToken {}, 0.001, nullptr); // before its waiter looks again
    };
    enqueue(1, "one");
    clock.advance(1);
    EXPECT_TRUE(runs.isAbandoned(2));
    EXPECT_EQ(inserted, (std::vector<QString> { "one", "two" }));
    EXPECT_EQ(results[2], Outcome::pastedAtCursor) << "an inserted text is reported as it was";
}

} // namespace
} // namespace sayloft
