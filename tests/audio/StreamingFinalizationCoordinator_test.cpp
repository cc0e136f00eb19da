/*
 * Drives a coordinator that waits for a recognition task's final text, bounded by a limit on time
 * without progress and by an overall ceiling, and that keeps a task still running after its
 * timeout in quarantine. Each test launches finalize() as a coroutine that writes its outcome into
 * a shared slot; an empty slot means the wait is still going on. Time moves only through the fake
 * clock. A waiting coroutine resumes through the event loop, so a test that finishes a task pumps
 * events before it reads the slot. The last test covers the gate on which the text and the timeout
 * race.
 */
#include "audio/StreamingFinalizationCoordinator.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::FakeClock;
using testing::processEvents;

// A recognition that ends by itself as soon as it is cancelled, with the text it had.
StreamingTaskHandle endsWhenCancelled(std::string text)
{
    auto task = std::make_shared<StreamingTask>();
    // Held weakly: a handler kept by the task's own token that owned the task would keep it alive
    // for ever.
    std::weak_ptr<StreamingTask> weak = task;
    task->token().onCancel([weak, text] {
        if (auto t = weak.lock())
            t->finish(text);
    });
    return task;
}

class CoordinatorTest : public ::testing::Test {
protected:
    // Starts a finalisation; its outcome lands in the returned slot once it resumes.
    std::shared_ptr<std::optional<StreamingFinish>> start(StreamingTaskHandle task, double timeout = 3.0,
        double ceiling = 10.0)
    {
        // The coroutine shares ownership of the slot, so it can still write its outcome when a
        // caller has dropped the returned pointer.
        auto slot = std::make_shared<std::optional<StreamingFinish>>();
        // Everything goes in as parameters, which are copied into the coroutine's frame. Captures
        // would live in the temporary lambda, which is gone once this statement ends, while the
        // coroutine may still be suspended.
        [](StreamingFinalizationCoordinator& c, StreamingTaskHandle t, double limit, double most,
            std::shared_ptr<std::optional<StreamingFinish>> out) -> QCoro::Task<void> {
            *out = co_await c.finalize(std::move(t), limit, most);
        }(coordinator, std::move(task), timeout, ceiling, slot);
        // Lets a task that was finished beforehand deliver its outcome before the slot is handed
        // back.
        processEvents();
        return slot;
    }

    // Times a finaliser out for good: it never ends, so it stays quarantined.
    StreamingTaskHandle quarantineStuckTask()
    {
        auto task = std::make_shared<StreamingTask>();
        auto outcome = start(task);
        // Exactly the default limit, with no progress noted, so the wait ends on this step.
        clock.advance(3.0);
        // The flag is true because the task was still running after its cancellation: it has no
        // cancel handler. An unfilled slot reads as noResultYet() and fails the comparison instead
        // of being dereferenced.
        EXPECT_EQ(outcome->value_or(StreamingFinish::noResultYet()), StreamingFinish::timedOutWith(true));
        return task;
    }

    FakeClock clock;
    int retired = 0;
    // Declared last so that it is destroyed first, while the counter its callback increments and
    // the clock still exist.
    StreamingFinalizationCoordinator coordinator { [this] { ++retired; } };
};

TEST_F(CoordinatorTest, TextWithinTheLimitIsReturnedAndResetsTheBackoff)
{
    auto task = std::make_shared<StreamingTask>();
    auto outcome = start(task);
    clock.advance(1.0);
    EXPECT_FALSE(outcome->has_value());
    task->finish("go forward ten meters");
    processEvents();

    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(**outcome, StreamingFinish::withText("go forward ten meters"));
    // The text won the race, so the timeout's cancellation never reached the task.
    EXPECT_FALSE(task->isCancelled());
    EXPECT_EQ(clock.pendingTimers(), 0u) << "the timer is cancelled once the text is in";
    EXPECT_EQ(coordinator.quarantineBackoff(), 60.0);
    EXPECT_EQ(coordinator.abandonedFinalizers(), 0);
    EXPECT_EQ(coordinator.lifetimeAbandonedFinalizers(), 0);
    EXPECT_FALSE(coordinator.isQuarantined());
    EXPECT_EQ(retired, 0);
}

// The limit is time without progress: a task that keeps progressing, or is preparing, is waited
// for; one that stops is timed out a limit after its last sign of life was seen.
TEST_F(CoordinatorTest, ATaskIsWaitedForWhileItProgressesOrPrepares)
{
    auto task = std::make_shared<StreamingTask>();
    // The first part runs for 10 + 20 + 3 + 3 = 36 s, so the ceiling is raised well past the
    // default 10 s to leave only the progress limit at work.
    auto outcome = start(task, 3.0, 60.0);
    for (int i = 0; i < 4; ++i) {
        clock.advance(2.5);
        task->noteProgress();
        EXPECT_FALSE(outcome->has_value()) << "progressing after " << 2.5 * (i + 1) << " s";
    }
    task->setPreparing(true);
    clock.advance(20.0);
    EXPECT_FALSE(outcome->has_value()) << "preparing for 20 s";
    task->setPreparing(false);
    // Preparing ended at 30 s. The wait is still open at 33 s and over at 36 s: the limit needs a
    // whole window without a sign of life, so a timeout can come later than 3 s after the last
    // one.
    clock.advance(3.0);
    EXPECT_FALSE(outcome->has_value()) << "the window in which it stopped preparing";
    clock.advance(3.0);
    EXPECT_EQ(outcome->value_or(StreamingFinish::noResultYet()), StreamingFinish::timedOutWith(true))
        << "a whole limit with no progress";
    task->finish(""); // the quarantined task ends by itself
    processEvents();

    auto progressing = std::make_shared<StreamingTask>();
    auto finished = start(progressing);
    // The text comes at 5.8 s, beyond the 3 s limit; the progress noted at 2.9 s is what carries
    // the wait past 3 s.
    clock.advance(2.9);
    progressing->noteProgress();
    clock.advance(2.9);
    progressing->finish("late words");
    processEvents();
    EXPECT_EQ(finished->value_or(StreamingFinish::noResultYet()), StreamingFinish::withText("late words"));
}

// However busy a task looks, the wait ends at the ceiling: a task that prepares for ever (queued
// behind a decode that hangs) and one that keeps progressing are both timed out and cancelled.
TEST_F(CoordinatorTest, NoTaskIsWaitedForPastTheCeiling)
{
    struct Case {
        const char* name;
        bool preparing;
    };
    for (const Case& c : { Case { "preparing", true }, Case { "progressing", false } }) {
        SCOPED_TRACE(c.name);
        auto task = endsWhenCancelled("partial words");
        task->setPreparing(c.preparing);
        auto outcome = start(task, 3.0, 10.0);
        // 19 steps of 0.5 s reach 9.5 s, and the single step after the loop reaches the 10 s
        // ceiling. Progress every 0.5 s keeps the 3 s limit from ending the wait first.
        for (int i = 0; i < 19; ++i) {
            clock.advance(0.5);
            task->noteProgress();
        }
        EXPECT_FALSE(outcome->has_value()) << "within the ceiling";
        clock.advance(0.5);
        processEvents();
        ASSERT_TRUE(outcome->has_value());
        EXPECT_EQ((*outcome)->kind, StreamingFinish::Kind::timedOut);
        EXPECT_TRUE(task->isCancelled());
        // The cancel handler finishes the task, so nothing is left running to hold, and the next
        // case starts without a quarantine.
        EXPECT_FALSE(coordinator.hasQuarantine()) << "it ended once cancelled";
    }
}

TEST_F(CoordinatorTest, EmptyTextIsStillAText)
{
    auto task = std::make_shared<StreamingTask>();
    // Finished before anyone waits: the task keeps its text, and finalize() picks it up without
    // the clock moving. An empty string must stay distinct from noResultYet().
    task->finish("");
    auto outcome = start(task);
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(**outcome, StreamingFinish::withText(""));
}

TEST_F(CoordinatorTest, TaskEndingBetweenTimeoutAndResumeIsRetiredNotQuarantined)
{
    auto task = endsWhenCancelled("too late");
    auto outcome = start(task);
    clock.advance(2.999);
    EXPECT_FALSE(outcome->has_value());
    clock.advance(0.001);

    // The timeout cancels the task and its handler finishes it, so the task is already over when
    // the finalisation resumes. That gives timedOutWith(false) and one retirement, and the text
    // "too late" is dropped.
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(**outcome, StreamingFinish::timedOutWith(false));
    EXPECT_TRUE(task->isCancelled());
    EXPECT_EQ(retired, 1);
    EXPECT_FALSE(coordinator.hasQuarantine());
    EXPECT_FALSE(coordinator.isQuarantined());
}

TEST_F(CoordinatorTest, TaskThatNeverEndsIsQuarantinedUntilTheBackoffPasses)
{
    auto task = quarantineStuckTask();
    EXPECT_TRUE(task->isCancelled());
    // Cancelling is not retiring: the callback waits until the task ends or is abandoned.
    EXPECT_EQ(retired, 0);

    // The backoff counts from the timeout: 59.9 s is still inside the first 60 s, and 0.1 s more
    // abandons the task.
    clock.advance(59.9);
    EXPECT_TRUE(coordinator.isQuarantined());
    clock.advance(0.1);
    EXPECT_FALSE(coordinator.isQuarantined());
    EXPECT_FALSE(coordinator.hasQuarantine());
    EXPECT_EQ(retired, 1);
    // An abandonment doubles the backoff for the next quarantine, from 60 s to 120 s.
    EXPECT_EQ(coordinator.quarantineBackoff(), 120.0);
    EXPECT_EQ(coordinator.abandonedFinalizers(), 1);
    EXPECT_EQ(coordinator.lifetimeAbandonedFinalizers(), 1);

    // The abandoned task ending later finds nothing left to retire.
    task->finish("");
    processEvents();
    EXPECT_EQ(retired, 1);
}

TEST_F(CoordinatorTest, QuarantinedTaskEndingByItselfLiftsTheQuarantineWithoutTouchingTheBackoff)
{
    auto task = quarantineStuckTask();
    // Well inside the 60 s backoff, so it is the task's own end that lifts the quarantine below,
    // not the passing of time.
    clock.advance(10.0);
    EXPECT_TRUE(coordinator.isQuarantined());
    task->finish("late words");
    processEvents();

    EXPECT_FALSE(coordinator.hasQuarantine());
    EXPECT_FALSE(coordinator.isQuarantined());
    EXPECT_EQ(retired, 1);
    EXPECT_EQ(coordinator.quarantineBackoff(), 60.0);
    EXPECT_EQ(coordinator.abandonedFinalizers(), 0);
}

TEST_F(CoordinatorTest, AbandonmentsBackOffThenStopAfterEight)
{
    // The backoff doubles from 60 s up to 960 s; the next doubling would give 1920 s and is capped
    // at 1800 s. One entry for each of the eight abandonments allowed.
    const double expected[] = { 60, 120, 240, 480, 960, 1800, 1800, 1800 };
    std::vector<StreamingTaskHandle> stuck;
    for (double backoff : expected) {
        stuck.push_back(quarantineStuckTask());
        // Stops half a second short, to pin both sides of the boundary: still held here, released
        // 0.5 s later.
        clock.advance(backoff - 0.5);
        EXPECT_TRUE(coordinator.isQuarantined()) << "backoff " << backoff;
        clock.advance(0.5);
        EXPECT_FALSE(coordinator.isQuarantined()) << "backoff " << backoff;
    }
    EXPECT_EQ(coordinator.lifetimeAbandonedFinalizers(), 8);
    EXPECT_EQ(coordinator.abandonedFinalizers(), 8);
    EXPECT_EQ(retired, 8);

    // From now on a quarantine lasts until its task ends, however long that takes.
    auto last = quarantineStuckTask();
    // Far beyond the 1800 s cap, so a ninth abandonment would show here.
    clock.advance(100000.0);
    EXPECT_TRUE(coordinator.isQuarantined());
    last->finish("");
    processEvents();
    EXPECT_FALSE(coordinator.isQuarantined());
    // Eight abandonments plus this task, retired by its own end.
    EXPECT_EQ(retired, 9);

    // A finalisation in time resets the backoff, not the lifetime count.
    auto quick = std::make_shared<StreamingTask>();
    quick->finish("ok");
    // The slot is not needed: the task is already finished, so start() has run the finalisation
    // through by the time it returns.
    start(quick);
    EXPECT_EQ(coordinator.quarantineBackoff(), 60.0);
    EXPECT_EQ(coordinator.abandonedFinalizers(), 0);
    EXPECT_EQ(coordinator.lifetimeAbandonedFinalizers(), 8);

    for (auto& task : stuck)
        task->finish(""); // lets their watchers end
    processEvents();
    EXPECT_EQ(retired, 9) << "abandoned tasks ending later retire nothing more";
}

TEST_F(CoordinatorTest, TimeoutDoesNotResetTheBackoff)
{
    auto first = quarantineStuckTask();
    clock.advance(60.0);
    EXPECT_FALSE(coordinator.isQuarantined());
    EXPECT_EQ(coordinator.quarantineBackoff(), 120.0);
    // Timing out a second time leaves the backoff at 120 s; only abandoning this task would raise
    // it, and only a text in time would bring it back to 60 s.
    auto second = quarantineStuckTask();
    EXPECT_EQ(coordinator.quarantineBackoff(), 120.0);
    // With a backoff wrongly reset to 60 s, the quarantine would already be over at 119 s.
    clock.advance(119.0);
    EXPECT_TRUE(coordinator.isQuarantined());
    first->finish("");
    second->finish("");
    processEvents();
}

TEST_F(CoordinatorTest, SupersededFinalisationGivesNoResultEvenWithText)
{
    auto first = std::make_shared<StreamingTask>();
    auto second = std::make_shared<StreamingTask>();
    auto firstOutcome = start(first);
    // Starting the second finalisation while the first still waits supersedes the first, though
    // both tasks go on running.
    auto secondOutcome = start(second);
    first->finish("first words");
    processEvents();
    ASSERT_TRUE(firstOutcome->has_value());
    EXPECT_EQ(**firstOutcome, StreamingFinish::noResultYet());
    // The first task's end must not resolve the wait for the second.
    EXPECT_FALSE(secondOutcome->has_value());

    clock.advance(1.0);
    second->finish("second words");
    processEvents();
    ASSERT_TRUE(secondOutcome->has_value());
    EXPECT_EQ(**secondOutcome, StreamingFinish::withText("second words"));
    // This covers the superseded finalisation's timer as well as the second one's.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(CoordinatorTest, NoQuarantineChangesNothing)
{
    // Asked before the other values are read, so they also show that the question itself abandons
    // and retires nothing.
    EXPECT_FALSE(coordinator.isQuarantined());
    EXPECT_EQ(coordinator.quarantineBackoff(), 60.0);
    EXPECT_EQ(coordinator.abandonedFinalizers(), 0);
    EXPECT_EQ(coordinator.lifetimeAbandonedFinalizers(), 0);
    EXPECT_EQ(retired, 0);
}

// A finalisation still waiting when its coordinator goes (the engine destroyed mid-dictation)
// resumes later, when the text comes or the limit passes: it must not touch the coordinator.
TEST(CoordinatorLifetimeTest, AFinalisationOutlivingItsCoordinatorEndsWithoutTouchingIt)
{
    const struct {
        const char* name;
        bool textComes; // else the limit passes
    } cases[] = { { "the text comes", true }, { "the limit passes", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        auto coordinator = std::make_unique<StreamingFinalizationCoordinator>(nullptr);
        auto task = endsWhenCancelled("late words"); // as a live session does
        auto outcome = std::make_shared<std::optional<StreamingFinish>>();
        [](StreamingFinalizationCoordinator& co, StreamingTaskHandle t,
            std::shared_ptr<std::optional<StreamingFinish>> out) -> QCoro::Task<void> {
            *out = co_await co.finalize(std::move(t), 3.0, 10.0);
        }(*coordinator, task, outcome);
        // Brings the finalisation to its waiting point, so that the coordinator is destroyed under
        // a suspended coroutine.
        processEvents();
        coordinator.reset();
        if (c.textComes)
            task->finish("late words");
        else
            clock.advance(3.0);
        // Several rounds, since one resumed coroutine may queue the call that resumes the next.
        for (int i = 0; i < 3; ++i)
            processEvents();
        ASSERT_TRUE(outcome->has_value());
        // With the coordinator gone, even a text that did arrive is reported as no result.
        EXPECT_EQ(**outcome, StreamingFinish::noResultYet());
    }
}

TEST(OneShotGateTest, FirstResolverWinsAndOnlyTheWinningTimeoutCancels)
{
    using Gate = StreamingFinalizationCoordinator::OneShotGate;
    {
        Gate gate;
        auto task = std::make_shared<StreamingTask>();
        // The return value tells whether this call resolved the gate. The text comes first here,
        // so the later timeout returns false and must leave the task uncancelled.
        EXPECT_TRUE(gate.complete("words"));
        EXPECT_FALSE(gate.timeOut(task));
        EXPECT_FALSE(task->isCancelled());
        EXPECT_FALSE(gate.complete("again"));
        std::optional<Gate::RaceOutcome> seen;
        [](Gate& g, std::optional<Gate::RaceOutcome>& out) -> QCoro::Task<void> { out = co_await g.wait(); }(gate, seen);
        ASSERT_TRUE(seen.has_value()) << "an already resolved gate answers at once";
        EXPECT_TRUE(seen->completed);
        EXPECT_EQ(seen->text, "words");
    }
    {
        Gate gate;
        auto task = std::make_shared<StreamingTask>();
        std::optional<Gate::RaceOutcome> seen;
        // Here the wait starts before the gate is resolved, so the coroutine suspends and the slot
        // stays empty.
        [](Gate& g, std::optional<Gate::RaceOutcome>& out) -> QCoro::Task<void> { out = co_await g.wait(); }(gate, seen);
        EXPECT_FALSE(seen.has_value());
        EXPECT_TRUE(gate.timeOut(task));
        EXPECT_TRUE(task->isCancelled());
        EXPECT_FALSE(gate.complete("late"));
        processEvents();
        ASSERT_TRUE(seen.has_value());
        // "late" arrived before the waiter's result was read, yet the timeout stands: the first
        // resolution is final.
        EXPECT_FALSE(seen->completed);
    }
}

} // namespace
} // namespace sayloft
