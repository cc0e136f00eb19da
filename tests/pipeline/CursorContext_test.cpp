/*
 * Checks what CursorContext concludes from the text around the cursor, how it reads that text from
 * a focused element, and how a slow reading is raced against a time limit. The table tests feed
 * fromText() directly. The capture tests go through FakeSource, which hands out an element and
 * logs its reads, so ranges and their order can be compared. The race tests run sleeping
 * coroutines through captureCursorContext() on a fake clock. Failed and late readings both end as
 * CursorContext::empty(), which counts as a sentence start without a leading space.
 */
#include "pipeline/CursorContext.h"

#include "support/FakeClock.h"

#include "platform/base/Async.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::processEvents;

// One row of the table: the text before the cursor and whether it begins the field, then the
// expected answers. A predecessor of nullopt means that the search back found no deciding
// character.
struct FlagsCase {
    const char* name;
    std::u16string before;
    bool atStart;
    bool sentenceStart;
    bool leadingSpace;
    std::optional<std::u16string> predecessor;
};

TEST(CursorContext, SentenceStartLeadingSpaceAndPredecessor)
{
    // The predecessor is found by walking back over spaces and closing marks: in "Hi.”" plus a
    // space, both the space and the quote are passed and the full stop decides. A line break stops
    // the walk, so "Hello.\n" plus spaces gives "\n", not ".". Opening brackets and curly quotes
    // are predecessors themselves. A straight quote depends on what precedes it: after "d" it
    // closes and wants a space, after a space it opens and wants none.
    const FlagsCase cases[] = {
        { "at the start of a field", u"", true, true, false, std::nullopt },
        { "after a letter", u"Hello", false, false, true, u"o" },
        { "after a full stop and a space", u"Hello. ", false, true, false, u"." },
        { "after a full stop, a closing curly quote and a space", u"He said \u201CHi.\u201D ", false, true, false, u"." },
        { "after a line feed", u"Hello\n", false, true, false, u"\n" },
        { "after CR LF", u"Hello\r\n", false, true, false, u"\r\n" },
        { "after a paragraph separator", u"Hello\u2029", false, true, false, u"\u2029" },
        { "a line break behind spaces", u"Hello.\n  ", false, true, false, u"\n" },
        { "only spaces and closing marks", u"  \")] ", false, true, false, std::nullopt },
        { "after an opening parenthesis", u"see (", false, false, false, u"(" },
        { "after a left double quotation mark", u"say \u201C", false, false, false, u"\u201C" },
        { "after a left single quotation mark", u"say \u2018", false, false, false, u"\u2018" },
        { "straight quote closing a word", u"the \"word\"", false, false, true, u"d" },
        { "straight quote after a space opens", u"say \"", false, false, false, u"y" },
        { "straight quote as the only character", u"'", false, true, false, std::nullopt },
        { "after a question mark", u"Really?", false, true, true, u"?" },
        { "after an ellipsis", u"Well\u2026", false, true, true, u"\u2026" },
        { "after a comma and a space", u"Yes, ", false, false, false, u"," },
        { "after a tab", u"Name:\t", false, false, false, u":" },
        { "decomposed accent is one character", u"cafe\u0301", false, false, true, u"e\u0301" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto context = CursorContext::fromText(c.before, std::nullopt, c.atStart);
        // Text that was read counts as available even when it is empty, as in the first row.
        EXPECT_TRUE(context.available);
        EXPECT_EQ(context.isSentenceStart(), c.sentenceStart);
        EXPECT_EQ(context.needsLeadingSpace(), c.leadingSpace);
        EXPECT_EQ(context.sentencePredecessor, c.predecessor);
    }
}

// The thumb and its skin tone are two code points and four UTF-16 units, yet must come back as one
// character. Splitting by unit would give half a surrogate pair and a wrong second character.
TEST(CursorContext, PrecedingCharactersAreGraphemeClusters)
{
    const auto context = CursorContext::fromText(u"ok \U0001F44D\U0001F3FD", u"x", false);
    EXPECT_EQ(context.precedingChar, u"\U0001F44D\U0001F3FD");
    EXPECT_EQ(context.secondPrecedingChar, u" ");
    EXPECT_EQ(context.followingChar, u"x");
}

// Nothing is known here, so atStart stays false, but the missing predecessor still makes it a
// sentence start.
TEST(CursorContext, EmptyContextStartsASentenceWithoutALeadingSpace)
{
    const auto context = CursorContext::empty();
    EXPECT_FALSE(context.available);
    EXPECT_FALSE(context.atStart);
    EXPECT_TRUE(context.isSentenceStart());
    EXPECT_FALSE(context.needsLeadingSpace());
    EXPECT_FALSE(context.precedingChar || context.secondPrecedingChar || context.sentencePredecessor
        || context.followingChar);
}

// A focused element with a fixed text (one UTF-16 unit per character here) and selection.
class FakeSource final : public FocusedTextSource {
public:
    bool focused = true;
    // Left unset, it stands for an element that does not report its selection.
    std::optional<TextRange> range;
    std::u16string contents;
    bool textReadable = true;
    // Location and length of each text() call, in call order.
    std::vector<std::pair<int64_t, int64_t>> reads;

    std::unique_ptr<FocusedText> focusedText() override
    {
        if (!focused)
            return nullptr;
        return std::make_unique<Element>(*this);
    }

private:
    // Refers to the source instead of copying it, so the source must outlive the element and its
    // reads land in the source's log.
    struct Element final : FocusedText {
        explicit Element(FakeSource& source) : source(source) {}
        FakeSource& source;
        std::optional<TextRange> selectedRange() override { return source.range; }
        std::optional<std::u16string> text(int64_t location, int64_t length) override
        {
            // Logged before the readability check, so failed reads are recorded too.
            source.reads.emplace_back(location, length);
            if (!source.textReadable)
                return std::nullopt;
            const auto size = static_cast<int64_t>(source.contents.size());
            // A read at or past the end gives an empty string, which differs from nullopt, a
            // failed read. It also keeps substr() from throwing for a location beyond the end; a
            // length that is too long is cut by substr() itself.
            if (location >= size)
                return std::u16string();
            return source.contents.substr(static_cast<std::size_t>(location), static_cast<std::size_t>(length));
        }
    };
};

TEST(CursorContextCapture, CaretInTheMiddleReadsBeforeAndOneAfter)
{
    FakeSource source;
    source.contents = u"Hello world";
    source.range = TextRange { 5, 0 };
    const auto context = CursorContext::capture(source);
    EXPECT_TRUE(context.available);
    EXPECT_FALSE(context.atStart);
    EXPECT_EQ(context.precedingChar, u"o");
    EXPECT_EQ(context.followingChar, u" ");
    // The one character after the caret is read first, then the five before it.
    EXPECT_EQ(source.reads, (std::vector<std::pair<int64_t, int64_t>> { { 5, 1 }, { 0, 5 } }));
}

// Being at the start comes from the caret's position, not from an empty field: "H" still follows.
TEST(CursorContextCapture, AtPositionZeroOfAFilledField)
{
    FakeSource source;
    source.contents = u"Hello";
    source.range = TextRange { 0, 0 };
    const auto context = CursorContext::capture(source);
    EXPECT_TRUE(context.atStart);
    EXPECT_TRUE(context.isSentenceStart());
    EXPECT_FALSE(context.needsLeadingSpace());
    EXPECT_EQ(context.followingChar, u"H");
}

TEST(CursorContextCapture, SelectionReadsBeforeItsStartAndAfterItsEnd)
{
    FakeSource source;
    source.contents = u"one two three";
    // The text before is "one ", so the nearest characters are the space and "e". The selection
    // ends at 4 + 3 = 7, where the next space lies.
    source.range = TextRange { 4, 3 }; // "two"
    const auto context = CursorContext::capture(source);
    EXPECT_EQ(context.precedingChar, u" ");
    EXPECT_EQ(context.secondPrecedingChar, u"e");
    EXPECT_EQ(context.followingChar, u" ");
}

TEST(CursorContextCapture, OnlyTheLast48CharactersAreRead)
{
    FakeSource source;
    source.contents = u"End." + std::u16string(60, u' ');
    // Four characters plus 60 spaces put the caret at 64, so the reading before it starts at 64 -
    // 48 = 16 and holds nothing but spaces. Without a predecessor this counts as a sentence start.
    source.range = TextRange { 64, 0 };
    const auto context = CursorContext::capture(source);
    EXPECT_EQ(source.reads.back(), (std::pair<int64_t, int64_t> { 16, 48 }));
    EXPECT_FALSE(context.sentencePredecessor) << "the full stop lies further back";
    EXPECT_TRUE(context.isSentenceStart());
    EXPECT_FALSE(context.followingChar) << "nothing after the end";
}

// No focused element, no selection range and unreadable text must each give exactly empty(), with
// no half-filled context.
TEST(CursorContextCapture, FailuresGiveTheEmptyContext)
{
    FakeSource noFocus;
    noFocus.focused = false;
    EXPECT_EQ(CursorContext::capture(noFocus), CursorContext::empty());

    FakeSource noRange;
    noRange.contents = u"text";
    EXPECT_EQ(CursorContext::capture(noRange), CursorContext::empty());

    FakeSource unreadable;
    unreadable.contents = u"text";
    unreadable.range = TextRange { 2, 0 };
    unreadable.textReadable = false;
    EXPECT_EQ(CursorContext::capture(unreadable), CursorContext::empty());
}

// A length of -4 must not move the end to -3: it is taken as 0, a caret at 1 between "a" and "b".
TEST(CursorContextCapture, NegativeSelectionLengthCountsAsEmpty)
{
    FakeSource source;
    source.contents = u"abc";
    source.range = TextRange { 1, -4 };
    const auto context = CursorContext::capture(source);
    EXPECT_EQ(context.precedingChar, u"a");
    EXPECT_EQ(context.followingChar, u"b");
}

// Differs from empty(), so the race tests can tell a used reading from a dropped one.
CursorContext sample()
{
    return CursorContext::fromText(u"Hi", std::nullopt, false);
}

TEST(CursorContextRace, AReadingThatAnswersInTimeIsUsed)
{
    testing::FakeClock clock;
    // Stays unset until the coroutine finishes, which keeps "no answer yet" apart from an empty
    // context.
    std::optional<CursorContext> result;
    // The lambda is kept in a named variable because the coroutine reaches its captures through
    // the closure, which must live until the coroutine ends. The task returned by run() is
    // dropped; the coroutine has already started and goes on without it.
    auto run = [&]() -> QCoro::Task<void> {
        result = co_await captureCursorContext(
            []() -> QCoro::Task<CursorContext> {
                co_await sleepFor(0.1);
                co_return sample();
            },
            0.4);
    };
    run();
    clock.advance(0.1);
    processEvents();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, sample());
}

TEST(CursorContextRace, AReadingSlowerThanTheRaceGivesTheEmptyContext)
{
    testing::FakeClock clock;
    std::optional<CursorContext> result;
    auto run = [&]() -> QCoro::Task<void> {
        result = co_await captureCursorContext(
            []() -> QCoro::Task<CursorContext> {
                co_await sleepFor(0.7); // an application that answers late; its answer is dropped
                co_return sample();
            },
            0.4);
    };
    run();
    // The limit is reached here, but the reading sleeps until 0.7 s and the result waits for it.
    // At 0.4 + 0.35 = 0.75 s the reading is back, and its sample() is replaced by the empty
    // context.
    clock.advance(0.4);
    processEvents();
    EXPECT_FALSE(result) << "the value waits for the reading to return";
    clock.advance(0.35);
    processEvents();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, CursorContext::empty());
}

} // namespace
} // namespace sayloft
