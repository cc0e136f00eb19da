/*
 * Drives a DictationRunTracker on a fake clock to show what its watchdog does to a run that hangs
 * and to one that ends in time. Each test starts a run, arms the watchdog with a token and a
 * callback, then moves the clock past the 18 second limit. The stall handler passed to the tracker
 * collects pairs of run and milliseconds, which shows whether the watchdog fired.
 */
#include "pipeline/DictationRunTracker.h"

#include "platform/base/Log.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::FakeClock;

void dropLog(applog::Level, std::string_view) {}

class DictationRunTrackerTest : public ::testing::Test {
protected:
    DictationRunTrackerTest() { applog::setSinkForTesting(&dropLog); }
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
    // Reads the mark inside the cancellation itself; a check after the clock has moved could not
    // tell which came first.
    token.onCancel([&] { markedWhenCancelled = runs.isAbandoned(run); });
    int abandonedCalls = 0;
    bool inflightWhenCalled = true;
    runs.watch(run, token, 18, [&] {
        ++abandonedCalls;
        inflightWhenCalled = runs.inflight().contains(run);
    });

    // 17.9 s is within the limit; the next 0.2 s makes 18.1 s, so the watchdog fires between the
    // two checks.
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

} // namespace
} // namespace sayloft
