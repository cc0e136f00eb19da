// The AT-SPI reader against fake applications on an accessibility bus of the test's own: what
// it reads of a focused field, and the bounds a reading keeps when applications are slow,
// failing, hung or lying, or the bus restarts.
#include "platform/atspi/AtspiReader.h"

#include "pipeline/CursorContext.h"
#include "platform/atspi/AtspiReaderTesting.h"
#include "platform/atspi/FakeAccessibleDesktop.h"
#include "platform/x11/X11ActiveWindowWatch.h"
#include "support/FakeClock.h"
#include "support/PrivateXServer.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace sayloft {
namespace {

using namespace std::chrono_literals;
using namespace readerTesting;
using testing::FakeAccessibleDesktop;
using testing::FakeAnswer;
using testing::FakeApplication;
using testing::FakeElement;
using testing::PrivateXServer;
namespace role = testing::atspiRole;
using atspiProtocol::stateActive;
using atspiProtocol::stateEditable;
using atspiProtocol::stateFocused;

TEST(AtspiReader, ReadsTheFocusedFieldAndNothingElse)
{
    struct Case {
        const char* name;
        FakeApplication application;
        FocusedEditability editability;
        std::optional<std::u16string> precedingChar; // nothing: the empty context
        std::optional<std::u16string> followingChar;
    };
    FakeApplication overlong = application(window({ field("Hello world", 5) }));
    overlong.overlongText = true;
    const Case cases[] = {
        { "a focused field", application(window({ panels(3)[0], field("Hello world", 5) })),
            FocusedEditability::editable, u"o", u" " },
        { "offsets count code points", application(window({ field("Hi \U0001F44D there", 4) })),
            FocusedEditability::editable, u"\U0001F44D", u" " },
        { "a password field gives nothing away", application(window({ field("secret", 6, role::passwordText) })),
            FocusedEditability::editable, std::nullopt, std::nullopt },
        { "a focused button", application(window({ element("button", role::pushButton, { stateFocused }) })),
            FocusedEditability::notEditable, std::nullopt, std::nullopt },
        { "no active window", application(window({ field("Hello", 5) }, false)),
            FocusedEditability::unknown, std::nullopt, std::nullopt },
        // An application answering more than the range asked must not move the caret's neighbours.
        { "a text answer longer than asked is cut to the range", overlong,
            FocusedEditability::editable, u"o", u" " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAccessibleDesktop desktop({ c.application });
        ASSERT_TRUE(desktop.started());
        AtspiReader reader(busOf(desktop), nullptr);
        EXPECT_EQ(readEditability(reader).value, c.editability);
        const auto context = readContext(reader).value;
        ASSERT_TRUE(context);
        EXPECT_EQ(context->available, c.precedingChar.has_value());
        EXPECT_EQ(context->precedingChar, c.precedingChar);
        EXPECT_EQ(context->followingChar, c.followingChar);
    }
}

// Whatever the applications do, a reading ends within its limit, asks them a bounded number of
// times, and leaves nothing behind that holds up the next one (late answers still arriving).
TEST(AtspiReader, AReadingEndsInTimeWhateverTheApplicationsDo)
{
    struct Case {
        const char* name;
        std::vector<FakeApplication> applications;
        const char* method; // the one that misbehaves
        int maxCalls;       // of it, in one reading
        FocusedEditability editability;
    };
    FakeElement slow = window(panels(40));
    slow.answers["GetChildAtIndex"] = answeringAfter(150ms);
    FakeElement hung = window(panels(40));
    hung.answers["GetChildAtIndex"] = neverAnswering();
    FakeElement huge = window({});
    huge.childCount = 100'000; // every GetChildAtIndex answers an error
    FakeApplication frozen;
    frozen.answers["*"] = neverAnswering();
    const Case cases[] = {
        { "children answering after 150 ms", { application(slow) }, "GetChildAtIndex", 8,
            FocusedEditability::notEditable },
        { "children that never answer", { application(hung) }, "GetChildAtIndex", 8, FocusedEditability::notEditable },
        // Failing calls count against the search's calls too.
        { "100,000 children whose calls fail", { application(huge) }, "GetChildAtIndex", AtspiReader::searchCalls,
            FocusedEditability::notEditable },
        { "thirty applications that never answer", std::vector<FakeApplication>(30, frozen), "ChildCount", 8,
            FocusedEditability::unknown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAccessibleDesktop desktop(c.applications);
        ASSERT_TRUE(desktop.started());
        AtspiReader reader(busOf(desktop), nullptr);
        for (const char* reading : { "first reading", "the reading right after" }) {
            SCOPED_TRACE(reading);
            // Counted inside the reading, on the reader's thread: the thread's own search goes
            // on between readings, right after this one too.
            struct Counted {
                FocusedEditability editability;
                int calls;
            };
            const std::string method = c.method;
            const auto result = read<Counted>(reader, [&desktop, method](FocusedTextSource& source) {
                const int before = desktop.calls(method);
                const FocusedEditability editability = source.focusedEditability();
                return Counted { editability, desktop.calls(method) - before };
            });
            ASSERT_TRUE(result.value);
            EXPECT_EQ(result.value->editability, c.editability);
            EXPECT_LT(result.seconds, ceilingSeconds);
            EXPECT_LE(result.value->calls, c.maxCalls);
        }
    }
}

// The desktop restarted its accessibility bus between two dictations: the reader notices the
// lost connection before it reads, not by losing a reading to it.
TEST(AtspiReader, ABusRestartedBetweenReadingsIsReadAtOnce)
{
    FakeAccessibleDesktop desktop({ application(window({ field("Hello", 5) })) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    ASSERT_EQ(readContext(reader).value->precedingChar, u"o");

    ASSERT_TRUE(desktop.restartBus());
    const auto context = readContext(reader);
    ASSERT_TRUE(context.value);
    EXPECT_EQ(context.value->precedingChar, u"o");
    EXPECT_LT(context.seconds, ceilingSeconds);
}

// The focus moves by the events toolkits send; each step's event has reached the bus before the
// next reading starts.
TEST(AtspiReader, FollowsTheFocusByTheApplicationsEvents)
{
    struct Case {
        const char* name;
        std::vector<FakeApplication> applications;
        std::function<bool(FakeAccessibleDesktop&)> events;
        std::optional<std::u16string> before; // precedingChar; nothing: the empty context
        std::optional<std::u16string> after;
        FocusedEditability editabilityAfter;
    };
    // A field behind more elements than a reading's search visits, as in a big document.
    std::vector<FakeElement> crowd = panels(1000);
    crowd.push_back(field("Hello", 5, role::entry, false));
    FakeApplication second = application(window({ field("Bye.", 4, role::text, false) }, false));
    const Case cases[] = {
        { "a field beyond the search gains the focus", { application(window(crowd)) },
            [](FakeAccessibleDesktop& d) { return d.setFocused(0, "field", true); }, std::nullopt, u"o",
            FocusedEditability::editable },
        { "the focus moves to another application's window",
            { application(window({ field("Hello", 5) })), second },
            [](FakeAccessibleDesktop& d) {
                return d.setFocused(0, "field", false) && d.setActive(0, "window", false)
                    && d.setActive(1, "window", true) && d.setFocused(1, "field", true);
            },
            u"o", u".", FocusedEditability::editable },
        // The window went to an application that tells the bus nothing (xterm): no new focus event
        // comes, and the old field may still say it is focused.
        { "the window is deactivated and nothing else tells", { application(window({ field("Hello", 5) })) },
            [](FakeAccessibleDesktop& d) { return d.setActive(0, "window", false); }, u"o", std::nullopt,
            FocusedEditability::unknown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAccessibleDesktop desktop(c.applications);
        ASSERT_TRUE(desktop.started());
        AtspiReader reader(busOf(desktop), nullptr);
        // As the application connects it, and a while later the first dictation.
        reader.connectInBackground();
        ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));
        const auto before = readContext(reader).value;
        ASSERT_TRUE(before);
        EXPECT_EQ(before->precedingChar, c.before);

        ASSERT_TRUE(c.events(desktop));
        const auto after = readContext(reader).value;
        ASSERT_TRUE(after);
        EXPECT_EQ(after->precedingChar, c.after);
        EXPECT_EQ(readEditability(reader).value, c.editabilityAfter);
    }
}

// The reader as the application connects it, at start-up with time for the bus's launcher: a
// frozen application costs each reading one call's timeout, not the start-up's.
TEST(AtspiReader, AsTheApplicationConnectsItAFrozenApplicationCostsOneCallTimeout)
{
    FakeApplication frozen;
    frozen.answers["*"] = neverAnswering();
    FakeAccessibleDesktop desktop({ frozen, application(window({ field("Hello there", 11) })) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    reader.connectInBackground();
    for (const char* reading : { "first", "second", "third" }) {
        SCOPED_TRACE(reading);
        const auto context = readContext(reader);
        ASSERT_TRUE(context.value);
        EXPECT_EQ(context.value->precedingChar, u"e");
        EXPECT_LT(context.seconds, AtspiReader::readingSeconds);
    }
}

// A reading ends at its own deadline whatever the calls it still has to make: here every call
// answers just inside its timeout, and a reading of the known field needs more of them than fit.
// The call in flight at the deadline is cut there: the margin is narrower than one call.
TEST(AtspiReader, AReadingStartsNoCallPastItsDeadline)
{
    FakeApplication slow = application(window({ field("Hello there", 11) }));
    slow.answers["*"] = answeringAfter(std::chrono::milliseconds(AtspiReader::callTimeoutMs - 5));
    FakeAccessibleDesktop desktop({ slow });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 30));

    const auto context = readCountedContext(reader, desktop);
    ASSERT_TRUE(context.value);
    const int fitting = static_cast<int>(AtspiReader::readingSeconds * 1000 / (AtspiReader::callTimeoutMs - 5)) + 1;
    EXPECT_LE(context.value->calls, fitting);
    EXPECT_LT(context.secondsOnThread, AtspiReader::readingSeconds + 0.06);
}

// The bus went away and the reading finds it again itself: the reconnection counts against the
// reading's deadline. The field is found at once, and reading its text takes more than the time
// left after the reconnection.
TEST(AtspiReader, AReadingsOwnReconnectionCountsAgainstItsDeadline)
{
    constexpr int callMs = AtspiReader::callTimeoutMs - 3;
    FakeApplication slow = application(window({ field("Hello there", 11) }));
    slow.answers["*"] = answeringAfter(std::chrono::milliseconds(callMs));
    for (const char* tree : { "ChildCount", "GetChildAtIndex", "GetState", "Parent" })
        slow.answers[tree] = FakeAnswer {};
    FakeAccessibleDesktop desktop({ slow });
    ASSERT_TRUE(desktop.started());
    // The restarted bus is not published until the test says so; then finding it takes all the
    // time a step may take.
    struct Publication {
        std::atomic<bool> slow { false };
        std::atomic<bool> published { true };
        std::atomic<int> refused { 0 };
    };
    auto publication = std::make_shared<Publication>();
    AtspiReader reader(
        [&desktop, publication](int timeoutMs) -> std::optional<std::string> {
            if (!publication->published.load()) {
                ++publication->refused;
                return std::nullopt;
            }
            if (publication->slow.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return desktop.address();
        },
        nullptr);
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 30));
    publication->slow.store(true);
    publication->published.store(false);
    ASSERT_TRUE(desktop.restartBus());
    // The thread notices the lost bus and fails to find the new one: the reading looks itself.
    ASSERT_TRUE(testing::processEventsUntil([&] { return publication->refused.load() > 0; }, 10));
    publication->published.store(true);

    const auto context = readCountedContext(reader, desktop);
    ASSERT_TRUE(context.value);
    EXPECT_LT(context.secondsOnThread, AtspiReader::readingSeconds + 0.06);
}

// A reading that comes while the thread reconnects waits for one step at most, never the whole
// reconnection: it ends within its deadline.
TEST(AtspiReader, AReadingDuringAReconnectionEndsByItsDeadline)
{
    FakeAccessibleDesktop desktop({ application(window({ field("Hello there", 11) })) });
    ASSERT_TRUE(desktop.started());
    // A session bus slow to tell where the accessibility bus went: each step takes all its time.
    auto slow = std::make_shared<std::atomic<bool>>(false);
    AtspiReader reader(
        [&desktop, slow](int timeoutMs) {
            if (slow->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return desktop.address();
        },
        nullptr);
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 30));
    ASSERT_EQ(readContext(reader).value->precedingChar, u"e");

    slow->store(true);
    ASSERT_TRUE(desktop.restartBus());
    std::this_thread::sleep_for(50ms); // the thread is looking for the new bus
    const auto context = readContext(reader);
    ASSERT_TRUE(context.value);
    EXPECT_EQ(context.value->precedingChar, u"e");
    EXPECT_LT(context.secondsOnThread, AtspiReader::readingSeconds);
}

// The announcements are taken as they come, whether anyone dictates or not: the bus holds
// nothing for the reader, and a reading after any amount of them costs what any reading of a
// known focus costs. No listener is registered with the registry, which would make Qt's bridge
// relay every key press of every Qt application through it.
TEST(AtspiReader, AnnouncementsAreTakenAsTheyComeAndNoListenerIsRegistered)
{
    FakeAccessibleDesktop desktop({ application(window({ field("Hello there", 11) })) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 30));
    const auto first = readCountedContext(reader, desktop).value;
    ASSERT_TRUE(first);
    ASSERT_EQ(first->context.precedingChar, u"e");
    const int usual = first->calls;

    ASSERT_TRUE(desktop.announceFocus(0, "field", 100'000, true));
    EXPECT_TRUE(testing::processEventsUntil(
        [&] {
            const auto queued = desktop.bytesQueuedForOthers();
            return queued && *queued < 64 * 1024;
        },
        60))
        << "the bus holds " << desktop.bytesQueuedForOthers().value_or(-1) << " bytes for the reader";
    for (const char* reading : { "first", "second", "third" }) {
        SCOPED_TRACE(reading);
        const auto context = readCountedContext(reader, desktop);
        ASSERT_TRUE(context.value);
        EXPECT_EQ(context.value->context.precedingChar, u"e");
        EXPECT_LE(context.value->calls, usual);
        EXPECT_LT(context.seconds, AtspiReader::readingSeconds);
    }
    EXPECT_EQ(desktop.calls("RegisterEvent"), 0);
}

// Where nothing was announced, the reader's thread finds the focus between readings, with more
// room than a reading has: the first dictation finds it known. The fields here lie beyond a
// reading's own search.
TEST(AtspiReader, AFocusNobodyAnnouncedIsFoundBeforeTheReadingThatNeedsIt)
{
    // A thousand elements take some 3,000 calls to pass: twice what a reading may make.
    std::vector<FakeElement> crowd = panels(1000);
    crowd.push_back(field("Hello there", 11));
    std::vector<FakeElement> otherCrowd = panels(1000);
    otherCrowd.push_back(field("Bye.", 4, role::text, false, "other"));

    SCOPED_TRACE("focused before the reader connected");
    {
        FakeAccessibleDesktop desktop({ application(window(crowd)) });
        ASSERT_TRUE(desktop.started());
        AtspiReader reader(busOf(desktop), nullptr);
        reader.connectInBackground();
        ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));
        const auto context = readCountedContext(reader, desktop);
        ASSERT_TRUE(context.value);
        EXPECT_EQ(context.value->context.precedingChar, u"e");
        EXPECT_LE(context.value->calls, 10);
    }
    SCOPED_TRACE("a window activated without a word from its application");
    {
        FakeApplication second = application(window(otherCrowd, false, "second"));
        FakeAccessibleDesktop desktop({ application(window({ field("Hello there", 11) })), second });
        ASSERT_TRUE(desktop.started());
        WatchedReader watched(desktop);
        AtspiReader& reader = watched.reader;
        ASSERT_TRUE(watched.firstLookDone());
        ASSERT_EQ(readContext(reader).value->precedingChar, u"e");

        ASSERT_TRUE(desktop.setStateSilently(0, "window", stateActive, false));
        ASSERT_TRUE(desktop.setStateSilently(1, "second", stateActive, true));
        ASSERT_TRUE(desktop.setStateSilently(1, "other", stateFocused, true));
        const uint64_t lookups = reader.backgroundLookups();
        watched.signal->changed();
        ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > lookups; }, 60));
        const auto context = readContext(reader);
        ASSERT_TRUE(context.value);
        EXPECT_EQ(context.value->precedingChar, u".");
    }
}

// Firefox answers a field's first question for its caret with -1 while it fills its caret's
// cache: the reading asks again, briefly, and reads the field; a caret never told leaves the
// context unavailable within the reading's time.
TEST(AtspiReader, ACaretToldOnlyWhenAskedAgainIsRead)
{
    struct Case {
        const char* name;
        int unknownFirstAsks;
        std::optional<std::u16string> preceding; // nothing: the context is unavailable
    };
    const Case cases[] {
        { "told the second time", 1, u"e" },
        { "never told", 1000, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeElement late = field("Hello there", 11);
        late.caretUnknownFirstAsks = c.unknownFirstAsks;
        FakeAccessibleDesktop desktop({ application(window({ late })) });
        ASSERT_TRUE(desktop.started());
        AtspiReader reader(busOf(desktop), nullptr);
        const auto context = readContext(reader);
        ASSERT_TRUE(context.value);
        EXPECT_LT(context.seconds, ceilingSeconds);
        EXPECT_EQ(context.value->available, c.preceding.has_value());
        if (c.preceding) {
            EXPECT_EQ(context.value->precedingChar, *c.preceding);
        }
    }
}

// An application that names its focused elements when asked (ATK's bridge) is asked, in one
// call, instead of walked: a window of a thousand elements (a GTK 3 editor's closed menus) costs
// a search a handful of calls, where a walk on a busy machine outlasts the first dictation. An
// application that leaves the question unanswered is walked as before.
TEST(AtspiReader, AnApplicationThatNamesItsFocusIsAskedInsteadOfWalked)
{
    FakeElement proxy = element("proxy", role::panel, { stateFocused });
    proxy.children = { field("Hello there", 11) };
    std::vector<FakeElement> crowd = panels(1000);
    crowd.push_back(proxy);
    struct Case {
        const char* name;
        testing::FakeAnswers answers;
        int atMostCalls;
        int atLeastCalls;
    };
    const Case cases[] {
        { "named in one call", {}, 30, 0 },
        { "the question unanswered: walked", { { "GetMatches", neverAnswering() } }, 100'000, 3000 },
        { "the question failing: walked", { { "GetMatches", FakeAnswer { 0ms, true, false } } }, 100'000, 3000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApplication named = application(window(crowd));
        named.collection = true;
        named.answers = c.answers;
        FakeAccessibleDesktop desktop({ named });
        ASSERT_TRUE(desktop.started());
        AtspiReader reader(busOf(desktop), nullptr);
        reader.connectInBackground();
        ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));
        const int searched = desktop.totalCalls();
        EXPECT_LE(searched, c.atMostCalls);
        EXPECT_GE(searched, c.atLeastCalls);
        // The focused container is passed for the field beneath it, whichever way it was found.
        const auto context = readCountedContext(reader, desktop);
        ASSERT_TRUE(context.value);
        EXPECT_EQ(context.value->context.precedingChar, u"e");
        EXPECT_LE(context.value->calls, 10);
    }
}

// Switching back to an application finds the field it last had focused with a few calls: no
// walk of its window, which would keep its main thread answering right as the user comes back.
TEST(AtspiReader, ASwitchBackToAnApplicationFindsItsLastFocusWithoutAWalk)
{
    std::vector<FakeElement> first = panels(1000);
    first.push_back(field("Hello there", 11));
    std::vector<FakeElement> second = panels(1000);
    second.push_back(field("Bye.", 4, role::text, false, "other"));
    FakeAccessibleDesktop desktop({ application(window(first)), application(window(second, false, "second")) });
    ASSERT_TRUE(desktop.started());
    auto signal = std::make_shared<FakeWindowWatch::Signal>();
    AtspiReader reader(busOf(desktop), std::make_unique<FakeWindowWatch>(signal));
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));

    // Each switch as a window manager makes it, told by nobody but the window watch.
    const auto switchTo = [&](size_t shown) {
        return desktop.setStateSilently(1 - shown, shown == 0 ? "second" : "window", stateActive, false)
            && desktop.setStateSilently(1 - shown, shown == 0 ? "other" : "field", stateFocused, false)
            && desktop.setStateSilently(shown, shown == 0 ? "window" : "second", stateActive, true)
            && desktop.setStateSilently(shown, shown == 0 ? "field" : "other", stateFocused, true);
    };
    struct Step {
        size_t shown;
        std::u16string precedingChar;
        bool firstVisit; // the application's window is walked once
    };
    const Step steps[] = { { 1, u".", true }, { 0, u"e", false }, { 1, u".", false } };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        ASSERT_TRUE(switchTo(step.shown));
        const uint64_t lookups = reader.backgroundLookups();
        const uint64_t calls = reader.callsMade();
        signal->changed();
        ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > lookups; }, 60));
        const uint64_t lookupCalls = reader.callsMade() - calls;
        const auto context = readCountedContext(reader, desktop);
        ASSERT_TRUE(context.value);
        EXPECT_EQ(context.value->context.precedingChar, step.precedingChar);
        if (!step.firstVisit) {
            EXPECT_LE(lookupCalls, 20u);
        }
    }
}

// A browser's hidden tab keeps its field focused, in a window that stays active, but its document
// is cut off from the window: the known focus is taken only as a search would find it, in the
// active window's tree, even when no announcement tells of the switch.
TEST(AtspiReader, AHiddenTabsFocusedFieldIsNeverRead)
{
    FakeElement tabA = element("tabA", role::panel, {});
    tabA.children = { field("Tab A", 5, role::entry, true, "fieldA") };
    FakeElement tabB = element("tabB", role::panel, {});
    tabB.children = { field("Tab B.", 6, role::entry, false, "fieldB") };
    tabB.detached = true;
    FakeAccessibleDesktop desktop({ application(window({ tabA, tabB })) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    ASSERT_EQ(readContext(reader).value->precedingChar, u"A");

    // The switch, silently: tab A's field keeps FOCUSED.
    ASSERT_TRUE(desktop.setDetached(0, "tabA", true));
    ASSERT_TRUE(desktop.setDetached(0, "tabB", false));
    ASSERT_TRUE(desktop.setStateSilently(0, "fieldB", stateFocused, true));
    const auto context = readContext(reader);
    ASSERT_TRUE(context.value);
    EXPECT_EQ(context.value->precedingChar, u".");
}

// Qt marks a widget and its focus proxy focused: the text element beneath is the focus.
TEST(AtspiReader, AFocusedContainerAboveAFocusedFieldIsPassedForTheField)
{
    FakeElement proxy = element("proxy", role::panel, { stateFocused });
    proxy.children = { element("", role::panel, {}), field("Hello there", 11) };
    FakeAccessibleDesktop desktop({ application(window({ proxy })) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    EXPECT_EQ(readEditability(reader).value, FocusedEditability::editable);
    EXPECT_EQ(readContext(reader).value->precedingChar, u"e");
}

// The user leaves the first application's field for the second application's window "second",
// which announces its field "other"; the window manager tells the reader of the change.
bool switchToTheSecondApplication(FakeAccessibleDesktop& desktop, WatchedReader& watched)
{
    const bool left = desktop.setStateSilently(0, "field", stateFocused, false)
        && desktop.setStateSilently(0, "window", stateActive, false)
        && desktop.setStateSilently(1, "second", stateActive, true);
    watched.signal->changed();
    return left && desktop.setFocused(1, "other", true);
}

// After a switch the new application announces its field; the thread checks it a moment later.
// A reading before that check, or one that cuts it short, still reads the announced field: the
// field lies beyond what a reading's own search reaches.
TEST(AtspiReader, AFieldAnnouncedAfterASwitchIsReadWhenAReadingCutsTheCheckShort)
{
    for (const auto delay : { 100ms, 300ms }) {
        SCOPED_TRACE(delay.count());
        std::vector<FakeElement> crowd = panels(30);
        crowd.push_back(field("Bye.", 4, role::text, false, "other"));
        FakeApplication announcing = application(window(crowd, false, "second"));
        // Slow where a walk and the check spend, so the check, due 250 ms after the switch, is
        // under way at 300 ms and a reading's own search cannot reach the field; the reading of
        // the field itself stays well within its deadline on a busy machine.
        for (const char* walked : { "GetState", "ChildCount", "GetChildAtIndex" })
            announcing.answers[walked] = answeringAfter(40ms);
        FakeAccessibleDesktop desktop({ application(window({ field("Hello there", 11) })), announcing });
        ASSERT_TRUE(desktop.started());
        WatchedReader watched(desktop);
        AtspiReader& reader = watched.reader;
        ASSERT_TRUE(watched.firstLookDone());
        ASSERT_EQ(readContext(reader).value->precedingChar, u"e");

        ASSERT_TRUE(switchToTheSecondApplication(desktop, watched));
        std::this_thread::sleep_for(delay);
        const auto context = readContext(reader);
        ASSERT_TRUE(context.value);
        EXPECT_EQ(context.value->precedingChar, u".");
    }
}

// Sayloft's own windows are answered on its main thread: no walk enters them, neither a reading's
// nor the thread's going on with a walk a reading left.
TEST(AtspiReader, NoWalkEntersTheReadersOwnProcess)
{
    // The fake applications are served from this process.
    FakeAccessibleDesktop desktop({ application(window(panels(2000))) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr, static_cast<uint32_t>(::getpid()));
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));
    EXPECT_EQ(readEditability(reader).value, FocusedEditability::unknown);
    // Whatever the thread goes on with has begun by now.
    testing::processEventsUntil([] { return false; }, 1);
    EXPECT_EQ(desktop.calls("GetState"), 0);
}

// The reader goes at once, whatever its thread was doing between readings: here a search of a
// desktop whose every call is slow, with 20 s of budget.
TEST(AtspiReader, IsDestroyedPromptlyDuringItsOwnSearch)
{
    FakeApplication slow = application(window(panels(5000)));
    slow.answers["*"] = answeringAfter(20ms);
    FakeAccessibleDesktop desktop({ slow });
    ASSERT_TRUE(desktop.started());
    auto reader = std::make_unique<AtspiReader>(busOf(desktop), nullptr);
    reader->connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return desktop.calls("GetState") > 20; }, 30));
    const auto start = std::chrono::steady_clock::now();
    reader.reset();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.2);
}

// The X server went away (the session ended under Sayloft): the reader still goes at once.
TEST(AtspiReader, IsDestroyedPromptlyAfterTheXServerDied)
{
    PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    auto windows = X11ActiveWindowWatch::open();
    qputenv("DISPLAY", saved);
    ASSERT_TRUE(windows);

    FakeAccessibleDesktop desktop({ application(window({ field("Hello there", 11) })) });
    ASSERT_TRUE(desktop.started());
    auto reader = std::make_unique<AtspiReader>(busOf(desktop), std::move(windows));
    reader->connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader->backgroundLookups() > 0; }, 30));
    server.kill();
    EXPECT_EQ(readContext(*reader).value->precedingChar, u"e");

    auto destroyed = std::async(std::launch::async, [&reader] { reader.reset(); });
    EXPECT_EQ(destroyed.wait_for(200ms), std::future_status::ready);
    if (destroyed.wait_for(5s) != std::future_status::ready)
        std::quick_exit(1); // hung for good: the process would never end
}

} // namespace
} // namespace sayloft

namespace sayloft {
namespace {

// A browser that announces nothing and tells no window active until it was asked for its own bus:
// each application is asked once, over a connection that is gone by the time anyone types (while
// it stays, a real application relays every key press to the registry), and the field is found
// between readings. A reading itself wakes nobody (it could not wait for the answer), and the
// thread looks again after it.
TEST(AtspiReader, ABrowserIsWokenOnceToTellItsActiveWindowAndNotHeldAwake)
{
    struct Case {
        const char* name;
        std::vector<FakeApplication> applications;
        bool connectedAtStartUp; // or by the first reading
    };
    std::vector<FakeElement> page = panels(30);
    page.push_back(field("Hello there", 11));
    FakeApplication editor = application(window({ field("Bye.", 4, role::text, false, "other") }, false, "editor"));
    const Case cases[] = {
        { "the browser alone, connected at start-up", { browser(page) }, true },
        { "behind an editor, connected at start-up", { editor, browser(page) }, true },
        { "behind an editor, connected by a reading", { editor, browser(page) }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAccessibleDesktop desktop(c.applications);
        ASSERT_TRUE(desktop.started());
        auto signal = std::make_shared<FakeWindowWatch::Signal>();
        AtspiReader reader(busOf(desktop), std::make_unique<FakeWindowWatch>(signal));
        if (c.connectedAtStartUp)
            reader.connectInBackground();
        else
            readContext(reader);
        ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));
        for (int reading = 0; reading < 3; ++reading) {
            SCOPED_TRACE(reading);
            const auto context = readCountedContext(reader, desktop);
            ASSERT_TRUE(context.value);
            EXPECT_EQ(context.value->context.precedingChar, u"e");
            EXPECT_LE(context.value->calls, 20) << "the known field is checked, not searched for";
            // A change of window the browser's field outlives: looked at again, asked nothing new.
            const uint64_t lookups = reader.backgroundLookups();
            signal->changed();
            ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > lookups; }, 60));
        }
        EXPECT_EQ(desktop.calls("GetApplicationBusAddress"), static_cast<int>(c.applications.size()));
        EXPECT_EQ(desktop.askersStillConnected(), 0);
        EXPECT_EQ(desktop.calls("RegisterEvent"), 0);
    }
}

// An application that answers everything but the question that wakes it holds the thread up once,
// for the wake's timeout: the browser behind it is found, and later readings are as quick as ever.
TEST(AtspiReader, AnApplicationThatNeverAnswersTheWakeHoldsTheThreadUpOnce)
{
    std::vector<FakeElement> page = panels(30);
    page.push_back(field("Hello there", 11));
    FakeApplication deaf = application(window({ field("Bye.", 4, role::text, false, "other") }, false, "deaf"));
    deaf.answers["GetApplicationBusAddress"] = neverAnswering();
    FakeAccessibleDesktop desktop({ deaf, browser(page) });
    ASSERT_TRUE(desktop.started());
    auto signal = std::make_shared<FakeWindowWatch::Signal>();
    AtspiReader reader(busOf(desktop), std::make_unique<FakeWindowWatch>(signal));
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(reading);
        const auto context = readContext(reader);
        ASSERT_TRUE(context.value);
        EXPECT_EQ(context.value->precedingChar, u"e");
        EXPECT_LT(context.seconds, AtspiReader::readingSeconds);
        const uint64_t lookups = reader.backgroundLookups();
        signal->changed();
        ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > lookups; }, 60));
    }
    EXPECT_EQ(desktop.calls("GetApplicationBusAddress"), 2);
}

// A reading that comes while the thread waits for an application to answer the question that
// wakes it does not wait for that answer: the question stays open, and is settled afterwards.
TEST(AtspiReader, AReadingDoesNotWaitForAnApplicationsWake)
{
    std::vector<FakeElement> page = panels(30);
    page.push_back(field("Hello there", 11));
    FakeApplication slow = application(window({ field("Bye.", 4, role::text, false, "other") }, false, "slow"));
    slow.answers["GetApplicationBusAddress"] = answeringAfter(800ms);
    FakeAccessibleDesktop desktop({ slow, browser(page) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return desktop.calls("GetApplicationBusAddress") > 0; }, 30));
    const auto during = readContext(reader);
    ASSERT_TRUE(during.value);
    EXPECT_LT(during.secondsOnThread, AtspiReader::readingSeconds);

    // The thread goes on: the browser is woken, its field found, and the slow application's
    // question closed once it answered.
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 30));
    EXPECT_EQ(readContext(reader).value->precedingChar, u"e");
    EXPECT_TRUE(testing::processEventsUntil([&] { return desktop.askersStillConnected() == 0; }, 5));
}

// Chromium tells a field whose value ends in a line feed with one line feed more, for the empty
// line the caret sits on: nothing follows the caret there. Elsewhere a line feed after the caret is
// one, and the words going in before it take no space after them.
TEST(AtspiReader, ChromiumsLineFeedForTheEmptyLastLineIsNoFollowingCharacter)
{
    struct Case {
        const char* name;
        const char* toolkit;
        std::string text;
        int32_t caret;
        std::optional<std::u16string> followingChar;
    };
    const Case cases[] = {
        { "Chromium, on the empty last line", "Chromium", "Hello\n\n", 6, std::nullopt },
        { "Chromium, on an empty line before another", "Chromium", "Hello\n\n\n", 6, u"\n" },
        { "Chromium, at the end of a line before the last", "Chromium", "Hello\n\n", 5, u"\n" },
        { "GTK, on an empty line before the last", "GTK", "Hello\n\n", 6, u"\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApplication a = application(window({ field(c.text, c.caret, role::text) }));
        a.toolkit = c.toolkit;
        FakeAccessibleDesktop desktop({ a });
        ASSERT_TRUE(desktop.started());
        AtspiReader reader(busOf(desktop), nullptr);
        const auto context = readContext(reader).value;
        ASSERT_TRUE(context);
        EXPECT_TRUE(context->available);
        EXPECT_EQ(context->followingChar, c.followingChar);
    }
}

// The user switches tabs while the thread's walk is inside the tab shown until then, and a reading
// takes that walk up: the field it comes to, still focused in the tab now hidden, is checked as
// the known focus is, and the reading reads the tab shown.
TEST(AtspiReader, AWalkTakenUpAfterATabSwitchNeverReadsTheHiddenTab)
{
    FakeElement tabA = element("tabA", role::panel, {});
    tabA.children = { field("Tab A", 5, role::entry, true, "fieldA") };
    // Slow enough that the walk is still in the tab when the reading comes.
    for (const char* method : { "GetState", "ChildCount", "GetChildAtIndex" })
        tabA.answers[method] = answeringAfter(80ms);
    FakeElement tabB = element("tabB", role::panel, {});
    tabB.children = { field("Tab B.", 6, role::entry, false, "fieldB") };
    tabB.detached = true;
    FakeAccessibleDesktop desktop({ application(window({ tabA, tabB })) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    reader.connectInBackground();
    // The thread's first search has entered tab A.
    ASSERT_TRUE(testing::processEventsUntil([&] { return desktop.callsOn("tabA") > 0; }, 30));

    ASSERT_TRUE(desktop.setDetached(0, "tabA", true));
    ASSERT_TRUE(desktop.setDetached(0, "tabB", false));
    ASSERT_TRUE(desktop.setStateSilently(0, "fieldB", stateFocused, true));
    const auto context = readContext(reader);
    ASSERT_TRUE(context.value);
    EXPECT_EQ(context.value->precedingChar, u".");
}

// A bus that takes connections and never answers: connecting to it holds the caller for a whole
// step.
class SilentBus {
public:
    SilentBus()
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un where {};
        where.sun_family = AF_UNIX;
        path_ = dir_.filePath(QStringLiteral("bus")).toStdString();
        path_.copy(where.sun_path, sizeof where.sun_path - 1);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0
            && ::listen(fd_, 4) == 0;
    }
    ~SilentBus()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool listening() const { return listening_; }
    std::string address() const { return "unix:path=" + path_; }
    // Somebody connected.
    bool reached() const
    {
        pollfd waiting { fd_, POLLIN, 0 };
        return ::poll(&waiting, 1, 0) > 0;
    }

private:
    QTemporaryDir dir_;
    std::string path_;
    int fd_ = -1;
    bool listening_ = false;
};

// The thread looks for a restarted bus in steps, and a reading that comes during one waits for
// that step alone: the thread gives way before connecting to what it found, and the reading looks
// for itself, within its own deadline.
TEST(AtspiReader, AReconnectionGivesWayToAReadingBetweenItsSteps)
{
    FakeAccessibleDesktop desktop({ application(window({ field("Hello there", 11) })) });
    ASSERT_TRUE(desktop.started());
    SilentBus silent;
    ASSERT_TRUE(silent.listening());
    struct Lookups {
        std::atomic<int> made { 0 };
        std::atomic<bool> readingAsked { false };
    };
    auto lookups = std::make_shared<Lookups>();
    const std::string silentAddress = silent.address();
    AtspiReader reader(
        [&desktop, lookups, silentAddress](int) -> std::optional<std::string> {
            if (++lookups->made != 2)
                return desktop.address();
            // The thread's look for the restarted bus ends once a reading waits, and finds a bus
            // that would hold it for a whole step.
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (!lookups->readingAsked.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            return silentAddress;
        },
        nullptr);
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 30));
    ASSERT_TRUE(desktop.restartBus());
    ASSERT_TRUE(testing::processEventsUntil([&] { return lookups->made.load() >= 2; }, 10));

    const auto context = readContext(reader, [&] { lookups->readingAsked.store(true); });
    ASSERT_TRUE(context.value);
    EXPECT_EQ(context.value->precedingChar, u"e");
    EXPECT_FALSE(silent.reached());
}

// A bus that takes the connection and never answers (its daemon hung) holds neither the thread nor
// a reading past a step: readings end empty by their deadline, and the reader goes at once.
TEST(AtspiReader, ABusThatNeverAnswersHoldsNobodyUp)
{
    SilentBus silent;
    ASSERT_TRUE(silent.listening());
    const std::string silentAddress = silent.address();
    auto reader = std::make_unique<AtspiReader>([silentAddress](int) { return silentAddress; }, nullptr);
    reader->connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return silent.reached(); }, 10));
    for (int reading = 0; reading < 2; ++reading) {
        const auto context = readContext(*reader);
        ASSERT_TRUE(context.value);
        EXPECT_FALSE(context.value->available);
    }
    auto gone = std::async(std::launch::async, [&reader] { reader.reset(); });
    if (gone.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "the reader's thread is held for good";
        std::quick_exit(1); // the process would never end
    }
}

// After a switch the thread checks the announced focus in a few calls. A reading that cuts that
// check short leaves it due: the thread checks again afterwards, and does not walk the new window
// instead.
TEST(AtspiReader, ACheckAReadingCutShortIsCheckedAgainNotReplacedByAWalk)
{
    FakeElement other = field("Bye.", 4, role::text, false, "other");
    // The check's way up from the field is slow enough for the reading to come during it, in two
    // steps that each answer well inside a call's timeout, a busy machine's delays included: a
    // call that timed out would refute the field, and the thread would rightly walk.
    other.answers["Parent"] = answeringAfter(40ms);
    FakeElement chain = element("chain", role::panel, {});
    chain.answers["Parent"] = answeringAfter(40ms);
    chain.children = { other };
    std::vector<FakeElement> second;
    for (int i = 0; i < 30; ++i)
        second.push_back(element("crowd" + std::to_string(i), role::panel, {}));
    second.push_back(chain);
    FakeAccessibleDesktop desktop(
        { application(window({ field("Hello there", 11) })), application(window(second, false, "second")) });
    ASSERT_TRUE(desktop.started());
    WatchedReader watched(desktop);
    AtspiReader& reader = watched.reader;
    ASSERT_TRUE(watched.firstLookDone());
    ASSERT_EQ(readContext(reader).value->precedingChar, u"e");

    ASSERT_TRUE(switchToTheSecondApplication(desktop, watched));
    // The check, due a moment after the switch, is on its way up from the field.
    ASSERT_TRUE(testing::processEventsUntil([&] { return desktop.callsOn("other") > 0; }, 10));
    // The reading's own look may walk where a call of its check went unanswered on a busy
    // machine: what counts is that the thread walks nothing after it.
    struct Reading {
        CursorContext context;
        int crowdCalls = 0;
    };
    const auto reading = read<Reading>(reader, [&desktop](FocusedTextSource& source) {
        CursorContext context = CursorContext::capture(source);
        return Reading { std::move(context), desktop.callsOn("crowd0") };
    });
    ASSERT_TRUE(reading.value);
    EXPECT_EQ(reading.value->context.precedingChar, u".");

    const uint64_t lookups = reader.backgroundLookups();
    testing::processEventsUntil([&] { return reader.backgroundLookups() > lookups; }, 5);
    EXPECT_EQ(desktop.callsOn("crowd0"), reading.value->crowdCalls);
}

// The check after a switch whose call the application leaves unanswered (busy a moment) is made
// again a moment later, not replaced by a walk that would ask the same application many times.
TEST(AtspiReader, ACheckLeftUnansweredIsMadeAgainNotReplacedByAWalk)
{
    FakeElement other = field("Bye.", 4, role::text, false, "other");
    other.answers["Parent"] = answeringAfter(std::chrono::milliseconds(AtspiReader::callTimeoutMs * 3));
    FakeElement chain = element("chain", role::panel, {});
    chain.children = { other };
    std::vector<FakeElement> second = panels(30);
    second[0].name = "crowd0";
    second.push_back(chain);
    FakeAccessibleDesktop desktop(
        { application(window({ field("Hello there", 11) })), application(window(second, false, "second")) });
    ASSERT_TRUE(desktop.started());
    WatchedReader watched(desktop);
    ASSERT_TRUE(watched.firstLookDone());
    ASSERT_EQ(readContext(watched.reader).value->precedingChar, u"e");

    const uint64_t lookups = watched.reader.backgroundLookups();
    ASSERT_TRUE(switchToTheSecondApplication(desktop, watched));
    // The first check's way up from the field went unanswered; the application answers from now on.
    ASSERT_TRUE(testing::processEventsUntil([&] { return desktop.callsOn("other") > 0; }, 10));
    testing::processEventsUntil([] { return false; }, 0.4);
    ASSERT_TRUE(desktop.setAnswers(1, "other", {}));
    EXPECT_TRUE(testing::processEventsUntil([&] { return watched.reader.backgroundLookups() > lookups; }, 5))
        << "the check made again confirms the field";
    EXPECT_EQ(desktop.callsOn("crowd0"), 0);
    EXPECT_EQ(readContext(watched.reader).value->precedingChar, u".");
}

// A reading that waited for the thread has that much less time: its caller stops waiting a fixed
// time after asking. A reading asked for behind a job that outlasts that time starts no call.
TEST(AtspiReader, AReadingsDeadlineCountsFromWhenItWasAskedFor)
{
    FakeAccessibleDesktop desktop({ application(window({ field("Hello there", 11) })) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 30));
    ASSERT_EQ(readContext(reader).value->precedingChar, u"e");

    const auto held = std::chrono::duration<double>(AtspiReader::readingSeconds) + 100ms;
    auto before = std::make_shared<std::optional<bool>>();
    auto behind = std::make_shared<std::optional<CountedContext>>();
    keep(reader.run<bool>([held](FocusedTextSource&) {
        std::this_thread::sleep_for(held);
        return true;
    }),
        before);
    keep(reader.run<CountedContext>([&desktop](FocusedTextSource& source) {
        const int calls = desktop.totalCalls();
        CursorContext context = CursorContext::capture(source);
        return CountedContext { std::move(context), desktop.totalCalls() - calls };
    }),
        behind);
    ASSERT_TRUE(testing::processEventsUntil([&] { return before->has_value() && behind->has_value(); }, 10));
    EXPECT_EQ((*behind)->calls, 0);
    EXPECT_FALSE((*behind)->context.available);
}

} // namespace
} // namespace sayloft
