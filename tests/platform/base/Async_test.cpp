/*
 * Drives coroutines from plain test bodies, under a fake clock or on a real serial queue. Each
 * test starts a task without awaiting it, moves time or events forward by hand, then reads what
 * the task wrote into captured locals. Those locals and the lambda must stay alive until the task
 * has finished.
 */
#include "platform/base/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::FakeClock;
using testing::processEvents;

QCoro::Task<int> answerAfter(double seconds, CancelToken token)
{
    const bool slept = co_await sleepFor(seconds, token);
    co_return slept ? 42 : -1;
}

TEST(AsyncTest, RaceGivesWorkResultWhenWorkFinishesFirst)
{
    FakeClock clock;
    // The outer optional says whether the race has ended, the inner one whether the work gave a
    // result: a timeout sets the outer and leaves the inner empty.
    std::optional<std::optional<int>> outcome;
    auto race = [&]() -> QCoro::Task<void> {
        outcome = co_await raceWithTimeout<int>(1.0, [](CancelToken t) { return answerAfter(0.5, t); });
    };
    race();
    clock.advance(0.6);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->value_or(0), 42);
    // The timeout, due at 1.0, must already be gone at 0.6.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(AsyncTest, RaceGivesNothingAndCancelsWorkWhenTimeRunsOut)
{
    FakeClock clock;
    std::optional<std::optional<int>> outcome;
    auto race = [&]() -> QCoro::Task<void> {
        outcome = co_await raceWithTimeout<int>(1.0, [](CancelToken t) { return answerAfter(5.0, t); });
    };
    race();
    clock.advance(1.0);
    processEvents();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->has_value());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(AsyncTest, SerialQueueRunsJobsInOrderAndResumesOnCaller)
{
    SerialQueue queue("com.sayloft.test");
    std::vector<int> order;
    std::optional<int> result;
    const auto caller = QThread::currentThread();
    bool resumedOnCaller = false;
    auto task = [&]() -> QCoro::Task<void> {
        queue.post([&] { order.push_back(1); });
        result = co_await queue.run<int>([&] { order.push_back(2); return 7; });
        resumedOnCaller = QThread::currentThread() == caller;
    };
    task();
    // Resuming on the caller needs its events processed, so both sides are pumped; 200 rounds
    // bound the wait if no result comes.
    for (int i = 0; i < 200 && !result; ++i) {
        queue.drain(0.05);
        processEvents();
    }
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(resumedOnCaller);
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
}

} // namespace
} // namespace sayloft
