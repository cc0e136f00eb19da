// The question that wakes an application (AtspiBus::askToWake) as the AT-SPI reader asks it:
// once per application, side by side, never by a reading, and over a connection that is gone
// as soon as the application answered or left, however late, so that no application is left
// relaying key presses to a client it was never told had gone.
#include "platform/atspi/AtspiReader.h"

#include "platform/atspi/AtspiPerApplication.h"
#include "platform/atspi/AtspiReaderTesting.h"
#include "platform/atspi/FakeAccessibleDesktop.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sayloft {
namespace {

using namespace std::chrono_literals;
using namespace readerTesting;

// A text field in a window nobody uses: an application the search walks past.
FakeApplication bystander(std::string name)
{
    return application(window({ field("Bye.", 4, role::text, false, name + "Field") }, false, std::move(name)));
}

// `count` bystanders that never answer `method`, and `last` after them.
std::vector<FakeApplication> neverAnsweringBefore(int count, const std::string& method, FakeApplication last)
{
    std::vector<FakeApplication> applications;
    for (int i = 0; i < count; ++i) {
        applications.push_back(bystander("silent" + std::to_string(i)));
        applications.back().answers[method] = neverAnswering();
    }
    applications.push_back(std::move(last));
    return applications;
}

std::vector<FakeElement> pageWithField()
{
    std::vector<FakeElement> page = panels(30);
    page.push_back(field("Hello there", 11));
    return page;
}

// Each question's connection stays until its application answered or left, and no longer: an
// answer to a client that has gone would leave the application relaying for good, a client that
// stays would make it relay for as long as it stays.
TEST(AtspiWake, TheQuestionsConnectionLastsUntilTheAnswerOrTheApplicationsLeaving)
{
    struct Case {
        const char* name;
        FakeAnswer answer; // to the question
        bool leaves;       // the application quits while asked
        int answers;       // given in the end
    };
    const Case cases[] = {
        { "answered at once", {}, false, 1 },
        { "answered after the wait for it ran out", answeringAfter(1500ms), false, 1 },
        { "never answered, and the application quits", neverAnswering(), true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApplication asked = bystander("asked");
        asked.answers["GetApplicationBusAddress"] = c.answer;
        FakeAccessibleDesktop desktop({ asked, application(window({ field("Hello there", 11) })) });
        ASSERT_TRUE(desktop.started());
        AtspiReader reader(busOf(desktop), nullptr);
        reader.connectInBackground();
        ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));
        EXPECT_EQ(readContext(reader).value->precedingChar, u"e");
        if (c.leaves) {
            EXPECT_EQ(desktop.askersStillConnected(), 1) << "unanswered, still asked";
            ASSERT_TRUE(desktop.leave(0));
        }
        EXPECT_TRUE(testing::processEventsUntil(
            [&] { return desktop.answersToAskers() >= c.answers + 1 && desktop.askersStillConnected() == 0; }, 30));
        EXPECT_EQ(desktop.answersToAskers(), c.answers + 1); // and the other application's
        EXPECT_EQ(desktop.answersToDepartedAskers(), 0);
        EXPECT_EQ(desktop.calls("GetApplicationBusAddress"), 2);
    }
}

// A reading cannot wait a wake's time: it neither asks nor waits, and passes the application as
// it is; the thread wakes it afterwards.
TEST(AtspiWake, AReadingNeitherAsksNorWaits)
{
    FakeApplication slow = bystander("slow");
    slow.answers["GetApplicationBusAddress"] = answeringAfter(800ms);
    FakeAccessibleDesktop desktop({ slow, browser(pageWithField()) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    struct Counted {
        FocusedEditability editability;
        int questions;
    };
    const auto reading = read<Counted>(reader, [&desktop](FocusedTextSource& source) {
        const int before = desktop.calls("GetApplicationBusAddress");
        const FocusedEditability editability = source.focusedEditability();
        return Counted { editability, desktop.calls("GetApplicationBusAddress") - before };
    });
    ASSERT_TRUE(reading.value);
    EXPECT_EQ(reading.value->questions, 0);
    EXPECT_LT(reading.secondsOnThread, AtspiReader::readingSeconds);

    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));
    EXPECT_EQ(readContext(reader).value->precedingChar, u"e");
    EXPECT_EQ(desktop.calls("GetApplicationBusAddress"), 2);
}

// A walk a reading began, and ran out of time in, asked nobody as it started; the thread takes
// it up and asks each application only as it comes to it. Those that left their windows
// unanswered are passed unasked, so the thread searches again, and that search asks them.
TEST(AtspiWake, ApplicationsPassedUnansweredByAWalkTakenUpFromAReadingAreAskedLater)
{
    // Each leaves the reading's walk a call's timeout behind: more than its time in all.
    constexpr int unanswering = 5;
    FakeAccessibleDesktop desktop(
        neverAnsweringBefore(unanswering, "ChildCount", application(window({ field("Hello there", 11) }))));
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    const auto reading = readEditability(reader);
    ASSERT_TRUE(reading.value);
    EXPECT_EQ(*reading.value, FocusedEditability::unknown) << "the reading ran out of its time";
    EXPECT_EQ(desktop.calls("GetApplicationBusAddress"), 0);

    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return desktop.calls("GetApplicationBusAddress") == unanswering + 1; }, 30));
    EXPECT_EQ(desktop.calls("GetApplicationBusAddress"), unanswering + 1);
    EXPECT_EQ(readContext(reader).value->precedingChar, u"e");
}

// Applications that never answer the question, listed before a browser: all are asked at once,
// so the browser is asked, and its focus found, without a wait for each of them in turn.
TEST(AtspiWake, ApplicationsThatNeverAnswerAreAskedSideBySide)
{
    constexpr int silent = 8;
    FakeAccessibleDesktop desktop(neverAnsweringBefore(silent, "GetApplicationBusAddress", browser(pageWithField())));
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop), nullptr);
    reader.connectInBackground();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60));
    EXPECT_EQ(readContext(reader).value->precedingChar, u"e");

    std::vector<FakeAccessibleDesktop::Clock::time_point> asked;
    for (size_t i = 0; i <= silent; ++i) {
        const auto at = desktop.firstAskedAt(i);
        ASSERT_TRUE(at) << i;
        asked.push_back(*at);
    }
    // Asked in turn, the browser would be asked only once every silent application's wait ran out.
    const auto first = *std::min_element(asked.begin(), asked.end() - 1);
    EXPECT_LT(asked.back() - first, std::chrono::milliseconds(AtspiFocusSearch::wakeTimeoutMs));
    EXPECT_EQ(desktop.calls("GetApplicationBusAddress"), silent + 1);
}

// More applications than the open questions allow at once: each is asked once, at start-up and
// after a change of window alike, and none is left asked.
TEST(AtspiWake, EveryApplicationIsAskedOnceHoweverMany)
{
    constexpr int count = 300;
    std::vector<FakeApplication> applications;
    for (int i = 0; i < count - 1; ++i)
        applications.push_back(bystander("window" + std::to_string(i)));
    applications.push_back(application(window({ field("Hello there", 11) })));
    FakeAccessibleDesktop desktop(applications);
    ASSERT_TRUE(desktop.started());
    WatchedReader watched(desktop);
    ASSERT_TRUE(watched.firstLookDone());
    EXPECT_EQ(readContext(watched.reader).value->precedingChar, u"e");
    // Those passed while the open questions were at their limit are asked by a later search.
    EXPECT_TRUE(testing::processEventsUntil([&] { return desktop.calls("GetApplicationBusAddress") >= count; }, 60));
    EXPECT_EQ(desktop.calls("GetApplicationBusAddress"), count);

    // The field loses the focus unannounced: the check after the change finds it gone, and a
    // search walks every application again.
    ASSERT_TRUE(desktop.setStateSilently(count - 1, "field", stateFocused, false));
    const uint64_t lookups = watched.reader.backgroundLookups();
    watched.signal->changed();
    ASSERT_TRUE(testing::processEventsUntil([&] { return watched.reader.backgroundLookups() > lookups; }, 60));
    EXPECT_EQ(desktop.calls("GetApplicationBusAddress"), count);
    EXPECT_TRUE(testing::processEventsUntil([&] { return desktop.askersStillConnected() == 0; }, 30));
}

// The reader's tables of applications forget one that left, and make room by the oldest only
// when none did.
TEST(AtspiWake, TablesOfApplicationsForgetThoseThatLeftAndMakeRoomByTheOldest)
{
    AtspiPerApplication<int> table(3);
    table.set(":1.1", 1);
    table.set(":1.2", 2);
    table.set(":1.3", 3);
    table.set(":1.1", 10); // changed, not added
    table.forget(":1.2");
    table.set(":1.4", 4);
    EXPECT_EQ(table.size(), 3u);
    ASSERT_TRUE(table.find(":1.1"));
    EXPECT_EQ(*table.find(":1.1"), 10);
    EXPECT_FALSE(table.contains(":1.2"));

    table.set(":1.5", 5); // full: the one added first goes
    EXPECT_FALSE(table.contains(":1.1"));
    EXPECT_TRUE(table.contains(":1.3"));
    EXPECT_TRUE(table.contains(":1.4"));
    EXPECT_TRUE(table.contains(":1.5"));
}

} // namespace
} // namespace sayloft
