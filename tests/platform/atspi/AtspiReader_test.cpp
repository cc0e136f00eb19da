// The AT-SPI reader against fake applications on an accessibility bus of the test's own: what
// it reads of a focused field, and the bounds a reading keeps when applications are slow,
// failing, hung or lying, or the bus restarts.
#include "platform/atspi/AtspiReader.h"

#include "pipeline/CursorContext.h"
#include "platform/atspi/FakeAccessibleDesktop.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace sayloft {
namespace {

using namespace std::chrono_literals;
using testing::FakeAccessibleDesktop;
using testing::FakeAnswer;
using testing::FakeApplication;
using testing::FakeElement;
namespace role = testing::atspiRole;
using atspiProtocol::stateActive;
using atspiProtocol::stateEditable;
using atspiProtocol::stateFocused;

// A reading's ceiling: the search limit and a call past it, with room for a loaded machine;
// a search that asks every element of these desktops takes 3 s and more.
constexpr double ceilingSeconds = 1.5;

FakeElement element(std::string name, uint32_t elementRole, std::vector<uint32_t> states)
{
    FakeElement e;
    e.name = std::move(name);
    e.role = elementRole;
    e.states = std::move(states);
    return e;
}

FakeElement window(std::vector<FakeElement> children, bool active = true)
{
    FakeElement w = element("window", role::frame, {});
    if (active)
        w.states = { stateActive };
    w.children = std::move(children);
    return w;
}

FakeElement field(std::string text, int32_t caret, uint32_t fieldRole = role::entry, bool focused = true)
{
    FakeElement f = element("field", fieldRole, { stateEditable });
    if (focused)
        f.states.push_back(stateFocused);
    f.text = std::move(text);
    f.caret = caret;
    return f;
}

// Plain containers, named by the fake.
std::vector<FakeElement> panels(int count)
{
    return std::vector<FakeElement>(static_cast<size_t>(count), element("", role::panel, {}));
}

FakeApplication application(FakeElement w)
{
    FakeApplication a;
    a.windows.push_back(std::move(w));
    return a;
}

FakeAnswer answeringAfter(std::chrono::milliseconds delay)
{
    FakeAnswer answer;
    answer.delay = delay;
    return answer;
}

FakeAnswer neverAnswering()
{
    FakeAnswer answer;
    answer.never = true;
    return answer;
}

AtspiReader::AddressLookup busOf(const FakeAccessibleDesktop& desktop)
{
    return [&desktop](int) { return desktop.address(); };
}

template <typename T>
QCoro::Task<void> keep(QCoro::Task<T> reading, std::shared_ptr<std::optional<T>> into)
{
    *into = co_await std::move(reading);
}

template <typename T>
struct Timed {
    std::optional<T> value; // nothing when the reading never came back
    double seconds = 0;
};

// Runs `job` as one reading and waits for it with the Qt loop running.
template <typename T>
Timed<T> read(AtspiReader& reader, std::function<T(FocusedTextSource&)> job)
{
    auto result = std::make_shared<std::optional<T>>();
    const auto start = std::chrono::steady_clock::now();
    keep(reader.run<T>(std::move(job)), result);
    testing::processEventsUntil([&] { return result->has_value(); }, 60);
    return { *result, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() };
}

Timed<FocusedEditability> readEditability(AtspiReader& reader)
{
    return read<FocusedEditability>(reader, [](FocusedTextSource& source) { return source.focusedEditability(); });
}

Timed<CursorContext> readContext(AtspiReader& reader)
{
    return read<CursorContext>(reader, [](FocusedTextSource& source) { return CursorContext::capture(source); });
}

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
        AtspiReader reader(busOf(desktop));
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
        { "children answering after 150 ms", { application(slow) }, "GetChildAtIndex", 8 },
        { "children that never answer", { application(hung) }, "GetChildAtIndex", 8 },
        // Failing calls count against the search's calls too.
        { "100,000 children whose calls fail", { application(huge) }, "GetChildAtIndex", AtspiReader::searchCalls },
        { "thirty applications that never answer", std::vector<FakeApplication>(30, frozen), "ChildCount", 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAccessibleDesktop desktop(c.applications);
        ASSERT_TRUE(desktop.started());
        AtspiReader reader(busOf(desktop));
        for (const char* reading : { "first reading", "the reading right after" }) {
            SCOPED_TRACE(reading);
            const int callsBefore = desktop.calls(c.method);
            const auto result = readEditability(reader);
            EXPECT_TRUE(result.value);
            EXPECT_LT(result.seconds, ceilingSeconds);
            EXPECT_LE(desktop.calls(c.method) - callsBefore, c.maxCalls);
        }
    }
}

// The desktop restarted its accessibility bus between two dictations: the reader notices the
// lost connection before it reads, not by losing a reading to it.
TEST(AtspiReader, ABusRestartedBetweenReadingsIsReadAtOnce)
{
    FakeAccessibleDesktop desktop({ application(window({ field("Hello", 5) })) });
    ASSERT_TRUE(desktop.started());
    AtspiReader reader(busOf(desktop));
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
    // A field behind more elements than any bounded search visits, as in a big document.
    std::vector<FakeElement> crowd = panels(3000);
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
        AtspiReader reader(busOf(desktop));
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

} // namespace
} // namespace sayloft
