#include "pipeline/DictationRunTracker.h"

#include "platform/base/Log.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::FakeClock;

void discardLog(applog::Level, std::string_view) {}

class DictationRunTrackerTest : public ::testing::Test {
protected:
    DictationRunTrackerTest() { applog::setSinkForTesting(&discardLog); }
    ~DictationRunTrackerTest() override { applog::setSinkForTesting(nullptr); }

    FakeClock clock;
    std::vector<std::pair<int, int64_t>> stalls;
    DictationRunTracker runs { [this](int run, int64_t ms) { stalls.emplace_back(run, ms); } };
};

TEST_F(DictationRunTrackerTest, WatchdogAbandonsAStuckRunMarkingItBeforeTheCancellation)
{
    const int run = runs.start();
    EXPECT_EQ(run, 1);
    CancelToken token;
    bool markedWhenCancelled = false;
    token.onCancel([&] { markedWhenCancelled = runs.isAbandoned(run); });
    int abandonedCalls = 0;
    bool inflightWhenCalled = true;
    runs.watch(run, token, 18, [&] {
        ++abandonedCalls;
        inflightWhenCalled = runs.inflight().contains(run);
    });

    clock.advance(17.9);
    EXPECT_TRUE(runs.isActive(run, token));
    clock.advance(0.2);
    EXPECT_TRUE(markedWhenCancelled);
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(abandonedCalls, 1);
    EXPECT_FALSE(inflightWhenCalled);
    EXPECT_FALSE(runs.isActive(run, token));
    EXPECT_EQ(stalls, (std::vector<std::pair<int, int64_t>> { { 1, 18000 } }));

    // The run's own late ending clears the mark.
    runs.finish(run);
    EXPECT_TRUE(runs.abandoned().empty());
    EXPECT_EQ(runs.start(), 2);
}

TEST_F(DictationRunTrackerTest, WatchdogLeavesAFinishedRunAlone)
{
    const int run = runs.start();
    CancelToken token;
    bool called = false;
    runs.watch(run, token, 18, [&] { called = true; });
    runs.finish(run);
    clock.advance(20);
    EXPECT_FALSE(called);
    EXPECT_FALSE(token.isCancelled());
    EXPECT_TRUE(stalls.empty());
}

// A run waiting on a decode that is still at work (a decoder built on a busy machine) is looked
// at again later instead of being abandoned; once the work stops, the watchdog acts as ever.
TEST_F(DictationRunTrackerTest, WatchdogWaitsWhileTheRunWaitsOnWorkInProgress)
{
    const int run = runs.start();
    CancelToken token;
    bool atWork = true;
    int abandonedCalls = 0;
    runs.watch(run, token, 18, [&] { ++abandonedCalls; }, [&] { return atWork; });
    clock.advance(60);
    EXPECT_EQ(abandonedCalls, 0);
    EXPECT_TRUE(runs.isActive(run, token));
    atWork = false;
    clock.advance(18);
    EXPECT_EQ(abandonedCalls, 1);
    EXPECT_TRUE(token.isCancelled());
}

} // namespace
} // namespace sayloft
