// The first-run setup's state machine over a faked desktop and the fake clock.
#include "ui/setup/FirstRunSetupModel.h"

#include "support/FakeFirstRunSetupSystem.h"

#include "app/SelfRelaunch.h"
#include "platform/base/Async.h"
#include "platform/SettingsFile.h"
#include "services/settings/LaunchKeys.h"
#include "support/FakeClock.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::FakeClock;
using FakeSystem = testing::FakeFirstRunSetupSystem;
using Step = FirstRunSetupModel::Step;
using Card = FirstRunSetupModel::Card;

// Runs the first-run setup model against a fake desktop whose permission flags the tests flip by
// hand. The model reads those flags when polling starts, at each one-second poll and on
// refreshPermissions(), and from them derives the step and the card to show. The steps run
// welcome, microphone, hotkey, autopaste, test, ready. Advancing the fake clock is what makes
// polls, key checks and relaunch timeouts happen, so a flipped flag has no effect until then. The
// model is declared last because it uses the system, which in turn shares the settings file the
// tests inspect.
class FirstRunSetupModelTest : public ::testing::Test {
protected:
    testing::TempHome home;
    FakeClock clock;
    SettingsFile defaults { home.configHome() + "/sayloft/defaults.json" };
    FakeSystem system { defaults };
    int finishes = 0;
    FirstRunSetupModel model { system, [this] { ++finishes; } };
};

TEST_F(FirstRunSetupModelTest, PollingStartJumpsToTheFurthestReachableStep)
{
    // The three grants, the step the user was on and the step polling should choose.
    struct Case {
        bool mic, listen, post;
        Step from, expected;
    };
    // The target is the first step whose permission is missing, or test when none is. The start
    // can therefore move back as well as forward: from test without a microphone grant it returns
    // to microphone. Only welcome with no microphone grant stays where it is.
    const Case cases[] = {
        { false, false, false, Step::welcome, Step::welcome },     // a fresh install stays on welcome
        { false, false, false, Step::hotkey, Step::microphone },
        { false, true, true, Step::test, Step::microphone },       // the microphone comes first
        { true, false, false, Step::welcome, Step::hotkey },
        { true, false, true, Step::microphone, Step::hotkey },
        { true, true, false, Step::welcome, Step::autopaste },
        { true, true, true, Step::welcome, Step::test },
        { true, true, true, Step::ready, Step::test },             // never jumps to ready
    };
    for (const Case& c : cases) {
        // A new system and model for each row, so no grant or registration count carries over from
        // the row before.
        FakeSystem fake(defaults);
        fake.mic = c.mic;
        fake.listen = c.listen;
        fake.post = c.post;
        FirstRunSetupModel subject(fake, [] {});
        // The step has to be set before polling starts, because the jump is decided once, at the
        // start.
        subject.setStep(c.from);
        subject.startPolling();
        EXPECT_EQ(subject.step(), c.expected) << c.mic << c.listen << c.post << int(c.from);
        EXPECT_EQ(fake.registrations, c.listen ? 0 : 1) << "registers only while the talk key is missing";
        subject.stopPolling();
    }
}

TEST_F(FirstRunSetupModelTest, GrantsFlippingWhileOpenMoveOneStepPerSecond)
{
    model.startPolling();
    // With nothing granted, polling starts on welcome, so the test moves to the microphone step
    // itself.
    model.setStep(Step::microphone);
    EXPECT_EQ(model.card(), Card::microphoneRequest);

    system.mic = true;
    // The new flag is noticed by the next poll, one second later, and not at the moment it
    // changes.
    clock.advance(1.0);
    EXPECT_EQ(model.step(), Step::hotkey);
    EXPECT_EQ(model.card(), Card::talkKeyRequest);

    system.listen = true;
    system.post = true; // both appear together: still one step per poll
    clock.advance(1.0);
    EXPECT_EQ(model.step(), Step::autopaste);
    EXPECT_TRUE(system.complete) << "the talk key works before the user finishes";
    EXPECT_EQ(system.startListeningCalls, 1);
    EXPECT_EQ(system.confirmations, 1);
    // Auto-paste was already granted at the poll before, so this one only has to take the step
    // that was held back.
    clock.advance(1.0);
    EXPECT_EQ(model.step(), Step::test);
    clock.advance(5.0);
    EXPECT_EQ(model.step(), Step::test) << "the test step never moves by itself";
    EXPECT_EQ(system.startListeningCalls, 1);
    EXPECT_EQ(system.confirmations, 1) << "confirmed once, never written again";

    // A permission revoked while open does not move the step back; finishing does.
    system.listen = false;
    clock.advance(1.0);
    EXPECT_FALSE(model.hotkeyGranted());
    EXPECT_EQ(model.step(), Step::test);
    model.finishSetup();
    EXPECT_EQ(model.step(), Step::hotkey);
    EXPECT_EQ(finishes, 0);
}

TEST_F(FirstRunSetupModelTest, OurOwnListenerCountsAsAGrantOnlyAfterTheProbeGrace)
{
    system.mic = true;
    // The live listener exists as soon as polling starts, yet it is not counted until a second
    // later. Without that delay the step would jump past hotkey at once.
    system.liveOnRegister = true; // the registration at the start creates a live listener
    model.startPolling();
    EXPECT_FALSE(model.hotkeyGranted());
    EXPECT_EQ(model.step(), Step::hotkey);
    clock.advance(1.0);
    EXPECT_TRUE(model.hotkeyGranted());
    EXPECT_EQ(model.step(), Step::autopaste);
}

TEST_F(FirstRunSetupModelTest, StoppedPollingLeavesTheStepAlone)
{
    model.startPolling();
    model.setStep(Step::microphone);
    model.stopPolling();
    system.mic = true;
    clock.advance(3.0);
    EXPECT_EQ(model.step(), Step::microphone);
    // Stopping cancels the timer itself; a poll that merely did nothing would still be pending
    // here.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(FirstRunSetupModelTest, CardsFollowTheFlagsWithGrantedBeforeOpened)
{
    system.mic = true;
    // Reads the flags once without starting the timer, so the cards can be checked while the step
    // stays where the test puts it.
    model.refreshPermissions();
    model.setStep(Step::microphone);
    EXPECT_EQ(model.card(), Card::microphoneOn);

    model.setStep(Step::hotkey);
    EXPECT_EQ(model.card(), Card::talkKeyRequest);
    // Opening the page also registers for the talk key, and the card changes from the request to
    // the instructions for the switch.
    model.openTalkKeyListeningSettings();
    EXPECT_EQ(model.card(), Card::talkKeySwitch);
    EXPECT_EQ(system.registrations, 1);
    // The page still counts as opened at this point, so the ready card shows that a grant takes
    // precedence over it.
    system.listen = true;
    model.refreshPermissions();
    EXPECT_EQ(model.card(), Card::talkKeyReady);

    model.setStep(Step::autopaste);
    EXPECT_EQ(model.card(), Card::autoPasteRequest);
    // The step behaves as if the page had opened, and unopenedPane() names the one that could not
    // be.
    system.paneExists = false; // no desktop page for it: the view says what to do
    model.openAccessibilitySettings();
    EXPECT_EQ(model.card(), Card::autoPasteSwitch);
    EXPECT_EQ(model.unopenedPane(), SettingsPane::accessibility);
    // Auto-paste is still not granted: this step can be left without its permission.
    model.goToTestStep(); // "Skip — I'll paste my words myself"
    EXPECT_EQ(model.card(), Card::testWaiting);
    model.setStep(Step::ready);
    EXPECT_EQ(model.card(), Card::ready);
}

TEST_F(FirstRunSetupModelTest, TalkKeyCheckMovesOnWhenLiveAndRelaunchesOtherwise)
{
    system.mic = true;
    model.refreshPermissions();
    model.setStep(Step::hotkey);

    // The listen flag stays false in this test, so the grant seen afterwards comes from the
    // check's answer alone.
    system.verifyAnswer = true;
    model.checkTalkKey();
    EXPECT_TRUE(model.verifyingHotkey());
    model.checkTalkKey(); // a second press while checking starts nothing
    // The answer arrives through the clock, which is why the model is still verifying until this
    // advance.
    clock.advance(1.0);
    EXPECT_FALSE(model.verifyingHotkey());
    EXPECT_EQ(model.step(), Step::autopaste);
    EXPECT_TRUE(model.hotkeyGranted());

    model.setStep(Step::hotkey);
    // A failed check does not leave the user on the same card; it offers the relaunch.
    system.verifyAnswer = false;
    model.checkTalkKey();
    clock.advance(1.0);
    EXPECT_EQ(model.card(), Card::relaunch);
    EXPECT_FALSE(model.verifyingHotkey());
}

TEST_F(FirstRunSetupModelTest, RelaunchTimingAndRateLimit)
{
    struct Case {
        const char* name;
        bool starts;        // the helper starts and the process goes away
        double advance;     // seconds after the request
        Card expected;
    };
    // A relaunch that starts is given time to end the process: after 1 second the card is
    // unchanged, after 4 the process is still there and the manual help appears. A helper that
    // cannot start leads to the help much sooner, by 0.7 seconds.
    const Case cases[] = {
        { "scheduled, not yet run", true, 0.5, Card::relaunch },
        { "relaunched and terminating", true, 1.0, Card::relaunch },
        { "did not terminate in time", true, 4.0, Card::manualHelp },
        { "helper failed to start", false, 0.7, Card::manualHelp },
    };
    for (const Case& c : cases) {
        // The rows share one settings file and follow each other within seconds, so without
        // clearing these two keys the earlier rows would use up the relaunches the limit allows.
        defaults.remove(LaunchKeys::relaunchCount);
        defaults.remove(LaunchKeys::lastRelaunchEpoch);
        FakeSystem fake(defaults);
        fake.relaunchStarts = c.starts;
        FirstRunSetupModel subject(fake, [] {});
        subject.setStep(Step::autopaste);
        subject.relaunchToApply();
        EXPECT_EQ(subject.card(), Card::relaunch) << c.name;
        clock.advance(c.advance);
        EXPECT_EQ(subject.card(), c.expected) << c.name;
        // Lets the timers still pending run out while this row's model and system exist.
        clock.advance(5.0);
    }
}

TEST_F(FirstRunSetupModelTest, ThirdRelaunchWithinABurstShowsTheHelpAtOnceUntilRetry)
{
    model.setStep(Step::autopaste);
    // Each round takes 4 + 6 = 10 seconds, so the third request comes 10 seconds after the second,
    // well inside the 30-second burst.
    for (int attempt = 0; attempt < 2; ++attempt) {
        model.relaunchToApply();
        EXPECT_EQ(model.card(), Card::relaunch) << attempt;
        clock.advance(4.0); // relaunched, but this process stayed: the help shows
        EXPECT_EQ(model.card(), Card::manualHelp);
        // Going back from the help keeps the relaunch count, which is why the two rounds add up to
        // 2; only the retry further down sets it to zero.
        model.backFromHelp();
        clock.advance(6.0);
    }
    EXPECT_EQ(defaults.integerValue(LaunchKeys::relaunchCount), 2);
    model.relaunchToApply();
    // No clock advance comes before this check: the refusal is immediate. The system was not asked
    // either, so its attempts stay at 2.
    EXPECT_EQ(model.card(), Card::manualHelp) << "refused by the rate limit";
    EXPECT_EQ(system.relaunchAttempts, 2);

    // Clears the count and returns to the step as if its settings page had been opened, so the
    // next request is allowed again.
    model.retryFromHelp();
    EXPECT_EQ(defaults.integerValue(LaunchKeys::relaunchCount), 0);
    EXPECT_TRUE(model.openedAutopasteSettings());
    EXPECT_EQ(model.card(), Card::autoPasteSwitch);
    model.relaunchToApply();
    EXPECT_EQ(model.card(), Card::relaunch);
}

TEST_F(FirstRunSetupModelTest, RateLimitCounterFollowsTheBurst)
{
    struct Case {
        double secondsSinceLast; // negative: never relaunched
        int64_t count;
        bool allowed;
        int64_t countAfter;
    };
    // Two relaunches are allowed in a burst, and a burst lasts while the last one is at most 30
    // seconds old. At 30 seconds a count of 2 still refuses; at 31 it is reset to 0 and allowed.
    // With no recorded time even a count of 5 is stale and reset.
    const Case cases[] = {
        { -1, 5, true, 0 }, { 10, 1, true, 1 }, { 10, 2, false, 2 }, { 30, 2, false, 2 }, { 31, 2, true, 0 },
    };
    for (const Case& c : cases) {
        defaults.setInteger(LaunchKeys::relaunchCount, c.count);
        if (c.secondsSinceLast < 0)
            defaults.remove(LaunchKeys::lastRelaunchEpoch);
        else
            defaults.setDouble(LaunchKeys::lastRelaunchEpoch, clock.now() - c.secondsSinceLast);
        // The question has a side effect: it resets an expired count in the file. It does not add
        // to the count, so asking twice costs nothing.
        EXPECT_EQ(SelfRelaunch::canRelaunchSelf(defaults, clock.now()), c.allowed) << c.secondsSinceLast;
        EXPECT_EQ(defaults.integerValue(LaunchKeys::relaunchCount), c.countAfter) << c.secondsSinceLast;
    }
    // The last row left the count at 0, so one recorded relaunch makes it 1 and stores the time
    // that later checks measure from.
    SelfRelaunch::recordRelaunch(defaults, clock.now());
    EXPECT_EQ(defaults.integerValue(LaunchKeys::relaunchCount), 1);
    EXPECT_EQ(defaults.doubleValue(LaunchKeys::lastRelaunchEpoch), clock.now());
}

TEST_F(FirstRunSetupModelTest, TestStepNoticesTheNewDictationByItsIdEvenInAFullHistory)
{
    system.mic = system.listen = system.post = true;
    // Fills the history to its limit, so that a further dictation pushes out an old one and the
    // size stays the same.
    for (int i = 0; i < HistoryStore::cap; ++i)
        system.dictate(QString("old %1").arg(i));
    model.startPolling();
    ASSERT_EQ(model.step(), Step::test);
    // Remembers the newest dictation at this moment; only one that differs from it counts as the
    // test's result.
    model.captureTestBaseline();
    clock.advance(1.0);
    EXPECT_EQ(model.card(), Card::testWaiting);

    system.dictate("go forward ten meters", TextInserter::Outcome::copiedToClipboard);
    ASSERT_EQ(system.history.size(), size_t(HistoryStore::cap)); // the count did not grow
    clock.advance(1.0);
    EXPECT_EQ(model.card(), Card::testResult);
    EXPECT_EQ(model.testHeard(), "go forward ten meters");
    EXPECT_EQ(model.testOutcome(), TextInserter::Outcome::copiedToClipboard);

    system.dictate("a later one");
    clock.advance(1.0);
    EXPECT_EQ(model.testHeard(), "go forward ten meters") << "kept until Try once more";

    // Takes a new baseline, so the later dictation, already in the history, is not mistaken for
    // the answer to the new attempt.
    model.retryTest();
    EXPECT_EQ(model.card(), Card::testWaiting);
    clock.advance(1.0);
    EXPECT_EQ(model.card(), Card::testWaiting) << "only a dictation after the retry counts";
    system.dictate("third");
    clock.advance(1.0);
    EXPECT_EQ(model.testHeard(), "third");
}

TEST_F(FirstRunSetupModelTest, TheTestStepSaysNoMicrophoneWasFoundAndGoesOnWhenOneAppears)
{
    system.mic = system.listen = system.post = true;
    // Permission and device are separate: the microphone is granted, so the step is test, but no
    // device is connected.
    system.microphonePresent = false;
    model.startPolling();
    ASSERT_EQ(model.step(), Step::test);
    EXPECT_EQ(model.card(), Card::testNoMicrophone);
    clock.advance(1.0);
    EXPECT_EQ(model.card(), Card::testNoMicrophone);

    system.microphonePresent = true; // plugged in: the next pass moves on, with no click
    clock.advance(1.0);
    EXPECT_EQ(model.card(), Card::testWaiting);
    // Before a result the card follows the device in both directions at each poll.
    system.microphonePresent = false; // pulled again before dictating
    clock.advance(1.0);
    EXPECT_EQ(model.card(), Card::testNoMicrophone);

    // A result already shown stays, whatever the microphone does afterwards.
    system.microphonePresent = true;
    clock.advance(1.0);
    model.captureTestBaseline();
    system.dictate("go forward ten meters");
    clock.advance(1.0);
    system.microphonePresent = false;
    clock.advance(1.0);
    EXPECT_EQ(model.card(), Card::testResult);
}

TEST_F(FirstRunSetupModelTest, APastedTestClaimsTheCursorOnlyWhenATextFieldHadTheFocus)
{
    using F = FocusedEditability;
    // focus is what the desktop would answer, and testFocus is what the model should report.
    struct Case {
        const char* name;
        TextInserter::Outcome outcome;
        F focus;
        F testFocus;
        int focusChecks;
    };
    // Only a paste at the cursor raises the question of where the text went. In the copied row the
    // desktop would answer editable, yet the model reports unknown because it never asks.
    const Case cases[] = {
        { "pasted into a text field", TextInserter::Outcome::pastedAtCursor, F::editable, F::editable, 1 },
        { "pasted with no text field focused", TextInserter::Outcome::pastedAtCursor, F::notEditable, F::notEditable, 1 },
        { "pasted into a window that tells nothing", TextInserter::Outcome::pastedAtCursor, F::unknown, F::unknown, 1 },
        { "copied: nothing to confirm", TextInserter::Outcome::copiedToClipboard, F::editable, F::unknown, 0 },
    };
    system.mic = system.listen = system.post = true;
    model.startPolling();
    ASSERT_EQ(model.step(), Step::test);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One model serves all the rows, so the previous result has to be dropped and a new
        // baseline taken before the next dictation.
        model.retryTest();
        system.focusChecks = 0;
        system.focus = c.focus;
        system.dictate("go forward ten meters", c.outcome);
        clock.advance(1.0);
        EXPECT_EQ(model.card(), Card::testResult);
        EXPECT_EQ(model.testOutcome(), c.outcome);
        EXPECT_EQ(model.testFocus(), c.testFocus);
        EXPECT_EQ(system.focusChecks, c.focusChecks);
        // Another poll passes with the same dictation on top; the number of focus checks must not
        // grow.
        clock.advance(1.0);
        EXPECT_EQ(system.focusChecks, c.focusChecks) << "asked once per dictation";
    }
}

TEST_F(FirstRunSetupModelTest, FinishingNeedsTheMicrophoneAndTheTalkKeyNotAutoPaste)
{
    // The post grant stays missing through the whole test, so the successful finish below shows
    // that it is not required.
    system.mic = true;
    model.refreshPermissions();
    // setStep() does not check permissions, which lets the test stand on ready without the talk
    // key. The finish then goes back to hotkey and reports nothing.
    model.setStep(Step::ready);
    model.finishSetup();
    EXPECT_EQ(model.step(), Step::hotkey);
    EXPECT_EQ(finishes, 0);
    EXPECT_FALSE(system.finished);

    system.listen = true;
    model.refreshPermissions();
    model.setStep(Step::ready);
    model.finishSetup();
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(system.finished);
    EXPECT_TRUE(system.complete);
    // Finishing also starts the listener, here without any poll having done so before.
    EXPECT_EQ(system.startListeningCalls, 1);
}

TEST_F(FirstRunSetupModelTest, HelpOpensTheStepsSettingsPage)
{
    model.setStep(Step::welcome);
    model.openSettingsFromHelp();
    // The welcome step has no settings page, so the call opens nothing.
    EXPECT_TRUE(system.opened.empty());
    model.setStep(Step::hotkey);
    model.openSettingsFromHelp();
    model.setStep(Step::autopaste);
    model.openSettingsFromHelp();
    model.turnOnMicrophone();
    // The list keeps the order of the calls, so it also shows that each step opened its own page.
    EXPECT_EQ(system.opened, (std::vector { SettingsPane::listenEvent, SettingsPane::accessibility, SettingsPane::microphone }));
    // Raw values run from 0 to 5, and one outside that range gives no step rather than the nearest
    // one.
    EXPECT_EQ(FirstRunSetupModel::stepFromRaw(6), std::nullopt);
    EXPECT_EQ(FirstRunSetupModel::stepFromRaw(-1), std::nullopt);
    EXPECT_EQ(FirstRunSetupModel::stepFromRaw(5), Step::ready);
}

} // namespace
} // namespace sayloft
