/*
 * Feeds key presses, releases and connection losses from a fake key source into a HotkeyListener
 * and checks the edges that come out. The listener updates its key state and records events while
 * the source reports, but queues onStart and onStop for the event loop, so a test calls
 * processEvents() before it looks at the callback counts. A source must be started before its
 * presses count, and stopping forgets a held key. The first two tests stand apart: they check how
 * the stored names map to hotkey choices.
 */
#include "pipeline/HotkeyListener.h"

#include "support/FakeClock.h"
#include "support/FakeKeySource.h"
#include "support/RecordedEvents.h"

#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;
using testing::FakeKeySource;
using testing::processEvents;

// Matching is exact in case and spacing: "FN" and "fn " are refused although "fn" is accepted. The
// stored names differ from the enumerators, so "rightOption" gives rightAlt and "rightCommand"
// gives rightSuper.
TEST(HotkeyChoice, AcceptsExactlyTheFourRawStrings)
{
    struct Case {
        const char* raw;
        std::optional<HotkeyChoice> expected;
    };
    const Case cases[] = {
        { "rightOption", HotkeyChoice::rightAlt },
        { "rightCommand", HotkeyChoice::rightSuper },
        { "rightControl", HotkeyChoice::rightControl },
        { "fn", HotkeyChoice::fn },
        { "RightOption", std::nullopt },
        { "rightoption", std::nullopt },
        { "FN", std::nullopt },
        { "fn ", std::nullopt },
        { "", std::nullopt },
        { "leftOption", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hotkeyChoiceFromRaw(c.raw), c.expected) << c.raw;
}

TEST(HotkeyChoice, RawValuesRoundTripInDeclarationOrder)
{
    const std::vector<std::string_view> expected = { "rightOption", "rightCommand", "rightControl", "fn" };
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(allHotkeyChoices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rawValue(allHotkeyChoices[i]), expected[i]);
        EXPECT_EQ(hotkeyChoiceFromRaw(expected[i]), allHotkeyChoices[i]);
    }
}

// Kept outside the fixture because captureLine is a free function with no access to it; the
// fixture's constructor empties the list so that lines from an earlier test do not count.
std::vector<std::string> capturedLines;
std::mutex capturedMutex;

void captureLine(applog::Level, std::string_view line)
{
    std::lock_guard lock(capturedMutex);
    capturedLines.emplace_back(line);
}

class HotkeyListenerTest : public ::testing::Test {
protected:
    HotkeyListenerTest()
    {
        listener.onStart = [this] { ++starts; };
        listener.onStop = [this] { ++stops; };
        capturedLines.clear();
        applog::setSinkForTesting(&captureLine);
    }
    ~HotkeyListenerTest() override { applog::setSinkForTesting(nullptr); }

    // Stops first even if nothing runs, and each stop is recorded. Tests that compare events
    // therefore clear them after this call, or the stop and start recorded here would show up in
    // the result.
    bool restart(HotkeyChoice choice)
    {
        listener.stop();
        listener.hotkey = choice;
        return listener.start();
    }

    // The test keeps a share of the state that the listener's source works on, which lets it act
    // as the keyboard after the source itself has been moved into the listener. It is declared
    // before the listener because the listener's initializer uses it.
    std::shared_ptr<FakeKeySource::State> source = std::make_shared<FakeKeySource::State>();
    testing::RecordedEvents events;
    HotkeyListener listener { std::make_unique<FakeKeySource>(source), events.recorder() };
    int starts = 0;
    int stops = 0;
};

TEST_F(HotkeyListenerTest, EachChoiceWatchesItsRightHandKey)
{
    const std::pair<HotkeyChoice, RightModifierKey> cases[] = {
        { HotkeyChoice::rightAlt, RightModifierKey::alt },
        { HotkeyChoice::rightSuper, RightModifierKey::super },
        { HotkeyChoice::rightControl, RightModifierKey::control },
    };
    // One listener goes through all three choices, so this also shows that a changed hotkey takes
    // effect at the next start.
    for (const auto& [choice, key] : cases) {
        EXPECT_TRUE(restart(choice));
        EXPECT_EQ(source->key, key);
        EXPECT_TRUE(listener.isLive());
    }
}

// fn has no right-hand key to watch: the start is refused before the source is touched, which is
// why its start count stays 0.
TEST_F(HotkeyListenerTest, FnCreatesNoSourceAndRecordsNothing)
{
    listener.hotkey = HotkeyChoice::fn;
    EXPECT_FALSE(listener.start());
    EXPECT_EQ(source->starts, 0);
    EXPECT_TRUE(events.all().empty());
    EXPECT_FALSE(listener.isLive());
    EXPECT_FALSE(listener.hasTap());
}

TEST_F(HotkeyListenerTest, RefusedStartReturnsFalseAndRecordsNothing)
{
    source->refuseStart = true;
    EXPECT_FALSE(listener.start());
    EXPECT_TRUE(events.all().empty());
    EXPECT_FALSE(listener.hasTap());
}

TEST_F(HotkeyListenerTest, PressAndReleaseGiveOneEdgeEachOnTheEventLoop)
{
    ASSERT_TRUE(restart(HotkeyChoice::rightControl));
    events.clear();

    pressKey(*source);
    // The key state changes at once, while the matching callback still waits in the event loop.
    EXPECT_TRUE(listener.keyDown());
    EXPECT_EQ(starts, 0) << "callbacks never run inside the key reading";
    processEvents();
    EXPECT_EQ(starts, 1);

    releaseKey(*source);
    EXPECT_FALSE(listener.keyDown());
    processEvents();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(events.events(), (std::vector { Event::talkDown, Event::talkUp }));
    EXPECT_EQ(capturedLines, (std::vector<std::string> { "hotkey DOWN", "hotkey UP" }));
}

// Six readings yield two edges: the first release finds no key down, the second and third press
// find it already down, and the last release finds it already up.
TEST_F(HotkeyListenerTest, RepeatedPressesAndStrayReleasesAreNotEdges)
{
    ASSERT_TRUE(restart(HotkeyChoice::rightAlt));
    events.clear();
    releaseKey(*source); // began before this start
    pressKey(*source);
    pressKey(*source); // auto-repeat
    pressKey(*source);
    releaseKey(*source);
    releaseKey(*source);
    processEvents();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(events.events(), (std::vector { Event::talkDown, Event::talkUp }));
}

TEST_F(HotkeyListenerTest, StopWhileHeldForgetsTheKeyWithoutAnUpEdge)
{
    ASSERT_TRUE(restart(HotkeyChoice::rightSuper));
    pressKey(*source);
    processEvents();
    events.clear();

    // Clears the held state, so the release that follows the restart finds no key down and must
    // not end a recording. Without that, stops would be 1 and a talkUp would follow the two tap
    // events.
    listener.stop();
    EXPECT_FALSE(listener.keyDown());
    EXPECT_FALSE(listener.isLive());
    ASSERT_TRUE(listener.start());
    releaseKey(*source); // the physical release of the key held across the restart
    processEvents();
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(events.events(), (std::vector { Event::inputTapStopped, Event::inputTapStarted }));
}

// The listener was never started here, yet both calls leave an event: recording does not depend on
// a source being live.
TEST_F(HotkeyListenerTest, EveryStopIsRecorded)
{
    listener.stop();
    listener.stop();
    EXPECT_EQ(events.events(), (std::vector { Event::inputTapStopped, Event::inputTapStopped }));
}

TEST_F(HotkeyListenerTest, CallbackIsReadWhenTheQueuedCallRuns)
{
    ASSERT_TRUE(restart(HotkeyChoice::rightControl));
    int replaced = 0;
    pressKey(*source);
    // Swapped between the press and the queued call. The new function runs, so the queue holds no
    // copy of the callback taken at the time of the press.
    listener.onStart = [&] { ++replaced; };
    processEvents();
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(replaced, 1);
}

TEST_F(HotkeyListenerTest, QueuedCallbacksAreDroppedWithTheListener)
{
    int calls = 0;
    {
        // Shares the source state with the fixture's listener, which is never started in this
        // test. The block ends with the start callback still queued; calls lives outside it so
        // that a late call could be counted.
        HotkeyListener shortLived { std::make_unique<FakeKeySource>(source), events.recorder() };
        shortLived.onStart = [&] { ++calls; };
        shortLived.hotkey = HotkeyChoice::rightControl;
        ASSERT_TRUE(shortLived.start());
        pressKey(*source);
    }
    processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(HotkeyListenerTest, LostConnectionReleasesTheKeyAndTheNextStartRebuilds)
{
    ASSERT_TRUE(restart(HotkeyChoice::rightAlt));
    pressKey(*source);
    processEvents();
    events.clear();

    // A held key can no longer report its release once the connection is gone, so the listener
    // ends the press itself: the loss is recorded first, then talkUp, and onStop runs once.
    loseConnection(*source);
    processEvents();
    EXPECT_FALSE(listener.isLive());
    EXPECT_FALSE(listener.keyDown());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(events.events(), (std::vector { Event::inputTapDisabled, Event::talkUp }));

    EXPECT_TRUE(restart(HotkeyChoice::rightAlt));
    EXPECT_TRUE(listener.isLive());
    // One start from the restart at the top and one from the restart after the loss.
    EXPECT_EQ(source->starts, 2);
}

TEST_F(HotkeyListenerTest, LostConnectionWithTheKeyUpGivesNoEdge)
{
    ASSERT_TRUE(restart(HotkeyChoice::rightAlt));
    events.clear();
    loseConnection(*source);
    processEvents();
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(events.events(), (std::vector { Event::inputTapDisabled }));
}

} // namespace
} // namespace sayloft
