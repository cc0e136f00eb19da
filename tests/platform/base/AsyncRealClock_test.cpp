// The kit's timers and sleeps against the real clock: short waits that must really fire.
#include "platform/base/Async.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

namespace sayloft {
namespace {

// Runs the event loop until `done` or the limit passes (a guard, not a timing check).
template <typename Predicate>
bool runUntil(Predicate done, int limitMs = 5000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asks once more, so a condition met during the last pass counts even when the limit has
    // passed.
    return done();
}

TEST(AsyncRealClock, AScheduledCallRunsOnceOnTheCallingThread)
{
    int calls = 0;
    bool onMainThread = false;
    auto handle = systemClock().schedule(0.02, [&] {
        ++calls;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    EXPECT_TRUE(handle->isActive());
    ASSERT_TRUE(runUntil([&] { return calls > 0; }));
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(handle->isActive());
    // The predicate is never true, so this spins for the full 60 ms, three times the 20 ms delay;
    // a repeating timer would push calls past 1.
    runUntil([] { return false; }, 60);
    EXPECT_EQ(calls, 1);
}

TEST(AsyncRealClock, ZeroAndNegativeDelaysStillFire)
{
    int calls = 0;
    // The returned handle is dropped at once, yet the call must still run.
    systemClock().schedule(0, [&] { ++calls; });
    systemClock().schedule(-1, [&] { ++calls; });
    ASSERT_TRUE(runUntil([&] { return calls == 2; }));
}

TEST(AsyncRealClock, ACancelledCallNeverRuns)
{
    bool ran = false;
    bool later = false;
    auto handle = systemClock().schedule(0.03, [&] { ran = true; });
    // Due 50 ms after the cancelled call, so once it has run the other's time has surely passed.
    systemClock().schedule(0.08, [&] { later = true; });
    handle->cancel();
    EXPECT_FALSE(handle->isActive());
    ASSERT_TRUE(runUntil([&] { return later; }));
    EXPECT_FALSE(ran);
}

TEST(AsyncRealClock, SleepRunsOutOrEndsEarlyWhenCancelledFromAnotherThread)
{
    std::optional<bool> slept;
    // The coroutine reaches its captures through the lambda object, so the lambda needs a name
    // that outlives the suspension.
    auto sleeper = [&]() -> QCoro::Task<void> { slept = co_await sleepFor(0.02); };
    sleeper();
    ASSERT_TRUE(runUntil([&] { return slept.has_value(); }));
    EXPECT_TRUE(*slept);

    CancelToken token;
    std::optional<bool> interrupted;
    auto long_sleeper = [&]() -> QCoro::Task<void> { interrupted = co_await sleepFor(600, token); };
    long_sleeper();
    // Only the cancel can end a 600 s sleep within the 5 s guard.
    std::thread([token] { token.cancel(); }).join();
    ASSERT_TRUE(runUntil([&] { return interrupted.has_value(); }));
    EXPECT_FALSE(*interrupted);
}

TEST(AsyncRealClock, RaceAgainstARealTimeLimit)
{
    // The outer optional tells that the race ended, the inner one is empty on timeout.
    std::optional<std::optional<int>> outcome;
    auto race = [&]() -> QCoro::Task<void> {
        outcome = co_await raceWithTimeout<int>(0.03, [](CancelToken t) -> QCoro::Task<int> {
            // Cancelled at the limit, the sleep gives false, but the resulting 2 must not surface
            // as the outcome.
            const bool slept = co_await sleepFor(600, t);
            co_return slept ? 1 : 2;
        });
    };
    race();
    ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->has_value());
}

TEST(AsyncRealClock, ClocksReadSensibly)
{
    const Clock& c = systemClock();
    // The clocks are read at slightly different instants, hence the 1 ms allowance.
    EXPECT_GE(c.continuous() + 1e-3, c.uptime()) << "the continuous clock also counts suspend";
    // std::time drops the fraction: 100.9 reads as 100.
    EXPECT_NEAR(c.now(), static_cast<double>(std::time(nullptr)), 2.0);
    const double before = c.uptime();
    EXPECT_GE(c.uptime(), before);
}

} // namespace
} // namespace sayloft
