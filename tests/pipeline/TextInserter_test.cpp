/*
 * Runs TextInserter::insert against fake selections, a fake key poster and a fake clock. An
 * insertion writes the text to the clipboard and, if pasting is allowed and permitted, posts the
 * paste keystroke and arms a ClipboardRestorer with a snapshot of what was there before. The old
 * contents come back once the target has fetched the text and a delay has passed, so the tests
 * call targetFetches() and advance the clock in that light. A window that pastes with Shift+Insert
 * brings in the primary selection too, with its own snapshot.
 */
#include "pipeline/TextInserter.h"

#include "support/FakeClipboard.h"
#include "support/FakeClock.h"
#include "support/FakeKeyPoster.h"
#include "support/RecordedEvents.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;
using TextInserter::Outcome;
using testing::FakeClipboard;
using testing::RecordedEvent;

// Carries two formats, so comparing whole items shows that everything the user copied comes back
// and not just the text.
const FakeClipboard::Item userItem = {
    { "UTF8_STRING", QByteArray("the user's text") },
    { "image/png", QByteArray("\x89PNG\r\n\x1a\n", 8) },
};

class TextInserterTest : public ::testing::Test {
protected:
    // The two permissions are passed as functions that read the fixture's members, so a test can
    // change them between insertions without wiring the services again.
    TextInserterTest()
    {
        services.restorer = &restorer;
        services.poster = &poster;
        services.accessibilityTrusted = [this] { return accessibility; };
        services.mayPostEvents = [this] { return mayPost; };
        services.record = events.recorder();
    }
    // Lets go of readings a test has held, also when that test stopped early. The body runs before
    // the members are destroyed, so the fakes and the restorer still exist.
    ~TextInserterTest() override
    {
        clipboard->releaseReadings();
        primary->releaseReadings();
    }

    // Tests that compare recorded events pass their own run number; the others take the default,
    // which has no meaning of its own.
    Outcome insert(const char16_t* text, bool allowPaste, std::optional<int> run = 7)
    {
        return TextInserter::insert(text, allowPaste, run, services);
    }

    testing::FakeClock clock;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeClipboard> primary = std::make_shared<FakeClipboard>();
    testing::RecordedEvents events;
    // Must come after the selections and the event recorder, since members are initialized in
    // declaration order and this one is built from them.
    ClipboardRestorer restorer { clipboard, events.recorder(), primary };
    testing::FakeKeyPoster poster;
    // With mayPost true below, one of the two permissions is granted by default, so a test pastes
    // unless it says otherwise.
    bool accessibility = false;
    bool mayPost = true;
    TextInserter::Services services;
};

TEST_F(TextInserterTest, OutcomeNamesAreTheCaseNames)
{
    EXPECT_EQ(TextInserter::outcomeName(Outcome::pastedAtCursor), "pastedAtCursor");
    EXPECT_EQ(TextInserter::outcomeName(Outcome::copiedToClipboard), "copiedToClipboard");
}

TEST_F(TextInserterTest, WithoutPastingTheTextIsOnlyCopied)
{
    struct Case {
        const char* name;
        bool allowPaste;
        bool accessibility;
        bool mayPost;
        int64_t requestedValue;
    };
    // The value recorded with pasteRequested is what the caller asked for, not what was possible:
    // the first row records 1 although both permissions are missing.
    const Case cases[] = {
        { "paste allowed but not permitted", true, false, false, 1 },
        { "paste not allowed, everything permitted", false, true, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        clipboard->userCopies({ userItem });
        accessibility = c.accessibility;
        mayPost = c.mayPost;
        EXPECT_EQ(insert(u"Hello there", c.allowPaste, 3), Outcome::copiedToClipboard);
        EXPECT_EQ(clipboard->writtenString(), QString("Hello there"));
        EXPECT_EQ(events.all(), (std::vector<RecordedEvent> {
                                    { Event::pasteRequested, 3, c.requestedValue },
                                    { Event::clipboardOnly, 3, std::nullopt },
                                }));
        EXPECT_EQ(poster.pastes, 0);
        EXPECT_FALSE(restorer.pending());
        clock.advance(5);
        EXPECT_EQ(clipboard->writtenString(), QString("Hello there")) << "nothing is restored";
    }
}

TEST_F(TextInserterTest, EitherPermissionIsEnoughToPaste)
{
    // Covers the three combinations with at least one permission; the test above has the one with
    // neither.
    const std::pair<bool, bool> cases[] = { { true, false }, { false, true }, { true, true } };
    for (const auto& [trusted, post] : cases) {
        accessibility = trusted;
        mayPost = post;
        EXPECT_EQ(insert(u"x", true), Outcome::pastedAtCursor) << trusted << post;
    }
    EXPECT_EQ(poster.pastes, 3);
}

TEST_F(TextInserterTest, PasteRecordsItsStepsAndArmsTheRestore)
{
    clipboard->userCopies({ userItem });
    EXPECT_EQ(insert(u"Hello", true, 4), Outcome::pastedAtCursor);
    EXPECT_EQ(clipboard->writtenString(), QString("Hello"));
    EXPECT_EQ(poster.pastes, 1);
    // The values differ in meaning: 1 for a paste that was allowed, 2 for the key events posted,
    // and 1 for a restore that has a snapshot to put back.
    EXPECT_EQ(events.all(), (std::vector<RecordedEvent> {
                                { Event::pasteRequested, 4, 1 },
                                { Event::commandVPosted, 4, 2 },
                                { Event::clipboardRestoreArmed, std::nullopt, 1 },
                            }));
    ASSERT_TRUE(restorer.pending());
    // Ties the waiting restore to the clipboard change made by writing the transcript, so that a
    // later copy can be told apart from it.
    EXPECT_EQ(restorer.pending()->transcriptChangeCount, clipboard->changeCount());
    // The fetch comes first because time alone does not bring the old contents back; 0.6 s is then
    // enough to cover the delay.
    clipboard->targetFetches();
    clock.advance(0.6);
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem });
}

TEST_F(TextInserterTest, ACopyLandingWhileTheClipboardIsReadIsTheOneRestored)
{
    const FakeClipboard::Item copied = { { "UTF8_STRING", QByteArray("copied during the reading") } };
    const FakeClipboard::Item later = { { "UTF8_STRING", QByteArray("copied during the next reading") } };
    struct Case {
        const char* name;
        std::vector<std::vector<FakeClipboard::Item>> copies;
        FakeClipboard::Item restored;
    };
    // Each inner list is what gets copied during one reading. In the second row the first reading
    // is overtaken by "copied", the reading after it by "later", and only a third finds the
    // clipboard unchanged.
    const Case cases[] = {
        { "one copy", { { copied } }, copied },
        { "a copy during the reading again", { { copied }, { later } }, later },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard->userCopies({ userItem });
        clipboard->copyDuringReadings(c.copies);
        insert(u"Hello", true);
        EXPECT_EQ(clipboard->writtenString(), QString("Hello"));
        clipboard->targetFetches();
        clock.advance(0.6);
        EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { c.restored })
            << "the newest copy comes back, not the one it replaced";
    }
}

TEST_F(TextInserterTest, AClipboardThatNeverHoldsStillIsReadAFewTimesOnly)
{
    clipboard->userCopies({ userItem });
    // Fifty copies, one for each reading, are far more than the insertion may sit through. It has
    // to give up reading after a few tries and paste anyway, or a busy clipboard would block the
    // dictation.
    clipboard->copyDuringReadings(std::vector<std::vector<FakeClipboard::Item>>(50, { userItem }));
    EXPECT_EQ(insert(u"Hello", true), Outcome::pastedAtCursor);
    EXPECT_LE(clipboard->readings(), 4);
    EXPECT_EQ(clipboard->writtenString(), QString("Hello"));
}

TEST_F(TextInserterTest, HeldModifiersDelayThePasteUntilReleased)
{
    poster.held = true;
    EXPECT_EQ(insert(u"Hello", true), Outcome::pastedAtCursor);
    EXPECT_EQ(poster.pastes, 0) << "not while a modifier is held";
    EXPECT_TRUE(restorer.pending()) << "the restore is armed at once";
    // Two steps of 0.045 s: the modifier is still down in the first and up in the second, within
    // which the paste has to follow. The 2 s afterwards show that the wait has ended and does not
    // post again.
    clock.advance(0.045);
    EXPECT_EQ(poster.pastes, 0);
    poster.held = false;
    clock.advance(0.045);
    EXPECT_EQ(poster.pastes, 1);
    clock.advance(2);
    EXPECT_EQ(poster.pastes, 1);
}

TEST_F(TextInserterTest, AStuckModifierHoldsThePasteBackAtMostOneSecond)
{
    poster.held = true;
    insert(u"Hello", true);
    // 0.95 s lies just short of the limit and 1.05 s just past it. The paste then goes out with
    // the modifier still held.
    clock.advance(0.95);
    EXPECT_EQ(poster.pastes, 0);
    clock.advance(0.1);
    EXPECT_EQ(poster.pastes, 1);
    clock.advance(2);
    EXPECT_EQ(poster.pastes, 1);
}

TEST_F(TextInserterTest, PastePostedCountsTheEventsSent)
{
    // With no events sent the outcome is still pastedAtCursor; only the recorded count of 0 tells
    // the difference.
    poster.eventsPerPaste = 0;
    EXPECT_EQ(insert(u"x", true, 2), Outcome::pastedAtCursor);
    EXPECT_EQ(events.all().at(1), (RecordedEvent { Event::commandVPosted, 2, 0 }));
}

TEST_F(TextInserterTest, SecondDictationWithinTheDelayReusesTheWaitingSnapshot)
{
    clipboard->userCopies({ userItem });
    insert(u"first", true);
    clipboard->targetFetches();
    clock.advance(0.3);
    insert(u"second", true);
    clipboard->targetFetches();
    // 0.65 s have now passed since the first insertion but only 0.35 s since the second. The first
    // one's restore would be due by now, so finding "second" still there shows that the delay
    // began anew.
    clock.advance(0.35);
    EXPECT_EQ(clipboard->writtenString(), QString("second"));
    clock.advance(0.3);
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem })
        << "the user's clipboard comes back, not the first transcript";
    EXPECT_EQ(events.count(Event::clipboardRestored), 1);
}

TEST_F(TextInserterTest, ACopyBetweenDictationsTakesAFreshSnapshot)
{
    clipboard->userCopies({ userItem });
    insert(u"first", true);
    clock.advance(0.2);
    // This changes the clipboard after the first transcript was written, so the waiting snapshot
    // of userItem is out of date. The second insertion must read again, or it would bring back
    // something the user has since replaced.
    clipboard->userCopiesText("copied in between");
    insert(u"second", true);
    clipboard->targetFetches();
    clock.advance(0.6);
    EXPECT_EQ(clipboard->contents(),
        (std::vector<FakeClipboard::Item> { { { "UTF8_STRING", QByteArray("copied in between") } } }));
    EXPECT_EQ(events.count(Event::clipboardRestored), 1);
}

TEST_F(TextInserterTest, AnOwnerThatDoesNotAnswerCostsTheClipboardNotThePaste)
{
    // Short, because the held reading below will not answer and the insertion has to run into this
    // limit.
    services.captureTimeout = 0.02;
    clipboard->userCopies({ userItem });
    clipboard->holdReadings();
    EXPECT_EQ(insert(u"Hello", true), Outcome::pastedAtCursor);
    EXPECT_EQ(poster.pastes, 1);
    // The 0 marks a restore without a snapshot. Releasing the reading afterwards changes nothing:
    // five seconds later the transcript is still on the clipboard.
    EXPECT_EQ(events.all().back(), (RecordedEvent { Event::clipboardRestoreArmed, std::nullopt, 0 }));
    clipboard->releaseReadings();
    clock.advance(5);
    EXPECT_EQ(clipboard->writtenString(), QString("Hello"));
}

// Differs from userItem so that a mix-up of the two selections would show.
const FakeClipboard::Item userSelection = { { "UTF8_STRING", QByteArray("selected by the user") } };

TEST_F(TextInserterTest, TheFocusedWindowChoosesTheKeystrokeAndATerminalGetsOneLine)
{
    struct Case {
        const char* name;
        PasteKeystroke window;
        QString pasted;
    };
    // The keystroke the focused window takes also decides the layout: only controlV keeps the line
    // breaks. The rows share one primary selection, and the first two expect nothing written to
    // it, so the xterm row comes last.
    const Case cases[] = {
        { "an ordinary application keeps the layout", PasteKeystroke::controlV, "Hi John,\n\nThanks. " },
        { "a terminal", PasteKeystroke::controlShiftV, "Hi John, Thanks. " },
        { "xterm", PasteKeystroke::shiftInsert, "Hi John, Thanks. " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        poster.posted.clear();
        poster.focusedWindowTakes = c.window;
        EXPECT_EQ(insert(u"Hi John,\n\nThanks. ", true), Outcome::pastedAtCursor);
        EXPECT_EQ(poster.posted, std::vector { c.window });
        EXPECT_EQ(clipboard->writtenString(), c.pasted);
        // Only the keystroke that pastes PRIMARY puts the text there.
        EXPECT_EQ(primary->writtenString(), c.window == PasteKeystroke::shiftInsert ? std::optional(c.pasted) : std::nullopt);
        clock.advance(5);
    }
}

TEST_F(TextInserterTest, WithoutPastingATerminalsTextKeepsItsLayout)
{
    // The user pastes it where they choose: nothing is typed, nothing runs.
    poster.focusedWindowTakes = PasteKeystroke::controlShiftV;
    // Flattening belongs to the paste: the same window would have received "one two" had pasting
    // been allowed.
    EXPECT_EQ(insert(u"one\ntwo", false), Outcome::copiedToClipboard);
    EXPECT_EQ(clipboard->writtenString(), QString("one\ntwo"));
    EXPECT_TRUE(poster.posted.empty());
}

TEST_F(TextInserterTest, XtermFetchesFromPrimaryAndBothSelectionsComeBack)
{
    clipboard->userCopies({ userItem });
    primary->userCopies({ userSelection });
    poster.focusedWindowTakes = PasteKeystroke::shiftInsert;
    EXPECT_EQ(insert(u"Go forward. ", true), Outcome::pastedAtCursor);
    EXPECT_EQ(primary->writtenString(), QString("Go forward. "));
    ASSERT_TRUE(restorer.pendingPrimary());
    EXPECT_EQ(restorer.pendingPrimary()->transcriptChangeCount, primary->changeCount());

    // Longer than the restore delay, yet nothing comes back, because neither selection has been
    // fetched. The fetch below then restores both at once, without the clock moving again.
    clock.advance(1.0);
    EXPECT_EQ(primary->writtenString(), QString("Go forward. ")) << "xterm has not fetched yet";
    EXPECT_EQ(clipboard->writtenString(), QString("Go forward. "));
    // xterm reads PRIMARY only; that fetch lets both selections come back.
    primary->targetFetches();
    EXPECT_EQ(primary->contents(), std::vector<FakeClipboard::Item> { userSelection });
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem });
    EXPECT_EQ(events.count(Event::clipboardRestored), 1);
    EXPECT_FALSE(restorer.pendingPrimary());
}

TEST_F(TextInserterTest, ASelectionMadeWhileItIsReadIsTheOneRestored)
{
    const FakeClipboard::Item selected = { { "UTF8_STRING", QByteArray("selected during the reading") } };
    clipboard->userCopies({ userItem });
    primary->userCopies({ userSelection });
    // Overtakes the first reading of the primary selection only, so it is read again while the
    // clipboard's snapshot stays userItem.
    primary->copyDuringReadings({ { selected } });
    poster.focusedWindowTakes = PasteKeystroke::shiftInsert;
    insert(u"Go forward. ", true);
    primary->targetFetches();
    clock.advance(0.6);
    EXPECT_EQ(primary->contents(), std::vector<FakeClipboard::Item> { selected });
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem });
}

TEST_F(TextInserterTest, ANewSelectionDuringThePasteStaysAndTheClipboardStillComesBack)
{
    clipboard->userCopies({ userItem });
    primary->userCopies({ userSelection });
    poster.focusedWindowTakes = PasteKeystroke::shiftInsert;
    insert(u"dictated", true);
    primary->targetFetches();
    clock.advance(0.3);
    // Lands 0.3 s after the paste, before the restore is due. When it comes due, the primary
    // selection no longer holds the dictation and is left alone, while the clipboard is still
    // restored; the two are judged separately.
    primary->userCopiesText("selected after the paste");
    clock.advance(0.35);
    EXPECT_EQ(primary->contents(), (std::vector<FakeClipboard::Item> { { { "UTF8_STRING", QByteArray("selected after the paste") } } }));
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem });
}

TEST_F(TextInserterTest, QuickPastesIntoXtermThenAnEditorBringBackTheUsersSelections)
{
    clipboard->userCopies({ userItem });
    primary->userCopies({ userSelection });
    poster.focusedWindowTakes = PasteKeystroke::shiftInsert;
    insert(u"first", true);
    primary->targetFetches();
    // The pastes follow each other 0.2 s apart, too soon for a restore in between, so the first
    // snapshots are handed on through all three. A single clipboardRestored event at the end
    // confirms that no earlier restore took place.
    clock.advance(0.2);
    insert(u"second", true);
    primary->targetFetches();
    clock.advance(0.2);
    // The second paste reused both waiting snapshots: the user's contents come back, not "first".
    poster.focusedWindowTakes = PasteKeystroke::controlV;
    insert(u"third", true);
    clipboard->targetFetches();
    clock.advance(0.6);
    EXPECT_EQ(clipboard->contents(), std::vector<FakeClipboard::Item> { userItem });
    EXPECT_EQ(primary->contents(), std::vector<FakeClipboard::Item> { userSelection })
        << "the editor's paste restores the selection the xterm pastes left waiting";
    clock.advance(5);
    EXPECT_EQ(events.count(Event::clipboardRestored), 1);
}

TEST_F(TextInserterTest, XtermWithoutPrimaryAtHandIsOnlyCopied)
{
    // Shift+Insert would paste whatever was selected last, not the dictation.
    ClipboardRestorer clipboardOnly { clipboard, events.recorder() };
    // Replaces the fixture's restorer with one built without a primary selection. As the dictation
    // cannot be put where Shift+Insert would look, the insertion falls back to copying and posts
    // no keystroke.
    services.restorer = &clipboardOnly;
    poster.focusedWindowTakes = PasteKeystroke::shiftInsert;
    EXPECT_EQ(insert(u"Hello", true, 5), Outcome::copiedToClipboard);
    EXPECT_TRUE(poster.posted.empty());
    EXPECT_EQ(events.all().back(), (RecordedEvent { Event::clipboardOnly, 5, std::nullopt }));
}

} // namespace
} // namespace sayloft
