// What the accessibility reader's thread does between readings, and when: each story is a run of
// events, each followed by the task it leaves due and how long after the event.
#include "platform/atspi/AtspiIdleWork.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace sayloft {
namespace {

using namespace std::chrono_literals;
using Task = AtspiIdleTask;
using IdleClock = AtspiIdleWork::Clock;

// One line of a story: an event applied to the object under test, then the state it must leave.
// The text serves only to name the step when a check fails.
struct IdleStep {
    const char* event;
    std::function<void(AtspiIdleWork&, IdleClock::time_point)> apply;
    Task task;
    std::optional<std::chrono::milliseconds> dueAfter; // nothing: no task, nothing due
};

// Lets the story table pass plain lambdas, which convert to std::function here and are then moved
// into the step.
IdleStep idleStep(const char* event, std::function<void(AtspiIdleWork&, IdleClock::time_point)> apply, Task task,
    std::optional<std::chrono::milliseconds> dueAfter)
{
    return IdleStep { event, std::move(apply), task, dueAfter };
}

// The test plays scripted stories against a fixed time and does not sleep. After each event it
// compares the pending task and its due time, so a wrong delay shows as an exact difference.
TEST(AtspiIdleWork, DoesOneThingAtATimeEachAtItsTime)
{
    // These wrappers give every event the same signature, so that the table can mix them. The ones
    // that ignore the time call methods that take none.
    const auto connected = [](AtspiIdleWork& w, IdleClock::time_point now) { w.connected(now); };
    const auto windowChanged = [](AtspiIdleWork& w, IdleClock::time_point now) { w.windowChanged(now); };
    const auto checkFailed = [](AtspiIdleWork& w, IdleClock::time_point now) { w.checked(false, now); };
    const auto checkConfirmed = [](AtspiIdleWork& w, IdleClock::time_point now) { w.checked(true, now); };
    const auto checkUnanswered = [](AtspiIdleWork& w, IdleClock::time_point now) { w.checkUnanswered(now); };
    const auto foundNothing = [](AtspiIdleWork& w, IdleClock::time_point now) { w.searched(false, now); };
    const auto found = [](AtspiIdleWork& w, IdleClock::time_point now) { w.searched(true, now); };
    const auto announced = [](AtspiIdleWork& w, IdleClock::time_point) { w.focusAnnounced(); };
    const auto unreachable = [](AtspiIdleWork& w, IdleClock::time_point now) { w.unreachable(now); };
    const auto lost = [](AtspiIdleWork& w, IdleClock::time_point now) { w.lost(now); };
    const auto cutShort = [](AtspiIdleWork& w, IdleClock::time_point now) { w.searchCutShort(now); };
    const auto gaveUp = [](AtspiIdleWork& w, IdleClock::time_point) { w.searchGaveUp(); };
    const auto leftUnasked = [](AtspiIdleWork& w, IdleClock::time_point now) { w.searchLeftUnasked(now); };

    struct Story {
        const char* name;
        std::vector<IdleStep> steps;
    };
    // After a window change the looks come 250, 1000 and 3000 ms after the event before them. A
    // failed check asks for a search at once, and a search that finds nothing moves on to the next
    // look until the three are used up. An unanswered check moves on without a search; only after
    // the last look does a search follow. Reconnect delays double from 5 to 10 to 20 s, and other
    // events in between neither shorten them nor replace the task. A connection starts the row
    // over, so the first failure after a loss waits 5 s again.
    const Story stories[] = {
        { "connected: search at once; found: nothing more",
            { idleStep("connected", connected, Task::search, 0ms), idleStep("found", found, Task::none, std::nullopt) } },
        { "a window just shown is looked at again, three times in all",
            { idleStep("connected", connected, Task::search, 0ms), idleStep("found", found, Task::none, std::nullopt),
                idleStep("window changed", windowChanged, Task::checkFocus, 250ms),
                idleStep("check failed", checkFailed, Task::search, 0ms),
                idleStep("found nothing", foundNothing, Task::checkFocus, 1000ms),
                idleStep("check failed", checkFailed, Task::search, 0ms),
                idleStep("found nothing", foundNothing, Task::checkFocus, 3000ms),
                idleStep("check failed", checkFailed, Task::search, 0ms),
                idleStep("found nothing", foundNothing, Task::none, std::nullopt) } },
        { "an announcement makes a search needless, not the check after a switch",
            { idleStep("connected", connected, Task::search, 0ms), idleStep("announced", announced, Task::none, std::nullopt),
                idleStep("window changed", windowChanged, Task::checkFocus, 250ms),
                idleStep("announced", announced, Task::checkFocus, 250ms),
                idleStep("confirmed", checkConfirmed, Task::none, std::nullopt) } },
        { "a check left unanswered is made again at each later look, then a search follows",
            { idleStep("connected", connected, Task::search, 0ms), idleStep("found", found, Task::none, std::nullopt),
                idleStep("window changed", windowChanged, Task::checkFocus, 250ms),
                idleStep("unanswered", checkUnanswered, Task::checkFocus, 1000ms),
                idleStep("unanswered", checkUnanswered, Task::checkFocus, 3000ms),
                idleStep("unanswered", checkUnanswered, Task::search, 0ms),
                idleStep("found nothing", foundNothing, Task::none, std::nullopt) } },
        { "a reading's search cut short is taken up; the thread's own that ran out waits for a change",
            { idleStep("connected", connected, Task::search, 0ms), idleStep("found", found, Task::none, std::nullopt),
                idleStep("cut short", cutShort, Task::search, 0ms), idleStep("gave up", gaveUp, Task::none, std::nullopt) } },
        { "applications the thread's search could not ask yet are asked by a search a moment later, not at once",
            { idleStep("connected", connected, Task::search, 0ms), idleStep("left some unasked", leftUnasked, Task::search, 1000ms),
                idleStep("left some unasked", leftUnasked, Task::search, 1000ms), idleStep("found", found, Task::none, std::nullopt),
                idleStep("left some unasked", leftUnasked, Task::none, std::nullopt) } },
        { "an unreachable bus is looked for less often each time, a lost one at once",
            { idleStep("unreachable", unreachable, Task::reconnect, 5s), idleStep("unreachable", unreachable, Task::reconnect, 10s),
                idleStep("unreachable", unreachable, Task::reconnect, 20s),
                idleStep("window changed", windowChanged, Task::reconnect, 20s),
                idleStep("cut short", cutShort, Task::reconnect, 20s), idleStep("connected", connected, Task::search, 0ms),
                idleStep("lost", lost, Task::reconnect, 0ms), idleStep("unreachable", unreachable, Task::reconnect, 5s) } },
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        // A new object for each story, since looks already used and reconnect delays would
        // otherwise carry over. Before the first event it must have no task.
        AtspiIdleWork work;
        EXPECT_EQ(work.task(), Task::none);
        // Taken once and used for all steps of the story, so each due time is measured from the
        // same instant as its event and can be compared exactly, however slowly the test runs.
        const IdleClock::time_point now = IdleClock::now();
        for (const IdleStep& s : story.steps) {
            SCOPED_TRACE(s.event);
            s.apply(work, now);
            EXPECT_EQ(work.task(), s.task);
            // Has to be an ASSERT: the lines below read the value of dueAt, which is allowed only
            // when there is one.
            ASSERT_EQ(work.dueAt().has_value(), s.dueAfter.has_value());
            if (s.dueAfter) {
                EXPECT_EQ(*work.dueAt() - now, *s.dueAfter);
                // The due moment itself already counts as due, so a thread that wakes exactly then
                // finds its work ready.
                EXPECT_EQ(work.due(now + *s.dueAfter), true);
                // With a delay of 0 ms the task is due at the event itself, so the check that it
                // is not due early applies only to longer delays.
                if (*s.dueAfter > 0ms) {
                    EXPECT_FALSE(work.due(now));
                }
            } else {
                // An hour is far beyond the longest delay in the table, 20 s, so a leftover due
                // time from an earlier step would show here.
                EXPECT_FALSE(work.due(now + 1h));
            }
        }
    }
}

} // namespace
} // namespace sayloft
