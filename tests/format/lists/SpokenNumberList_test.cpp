#include "format/lists/SpokenNumberList.h"

#include "../LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

using testing::expectLayout;

const std::u16string numbered(spokenNumberListRule);

TEST(SpokenNumberList, WorkedExampleIsOneWholeTextEdit)
{
    const std::u16string text = u"Here's my list: number one, buy milk, number two, call mom. Then I'm done.";
    FormatEdits edits;
    const std::u16string result = applySpokenNumberList(text, edits);
    EXPECT_EQ(result, u"Here's my list:\n\n1. Buy milk.\n2. Call mom.\n\nThen I'm done.");
    EXPECT_EQ(edits, (FormatEdits{{numbered, text, result}}));
}

TEST(SpokenNumberList, NumbersTheItems)
{
    expectLayout(applySpokenNumberList, {
        // A list at the very start and at the very end: no lead-in, no tail.
        {u"Number one, pack, number two, lock", u"1. Pack.\n2. Lock.", {numbered}},
        // Ordinals, "and then" leads, a ":" after the number; a dangling "and" dropped.
        {u"Notes: 1st, pack the bags and, and then 2nd: lock up; and 3rd. go. Done.",
            u"Notes:\n\n1. Pack the bags.\n2. Lock up.\n3. Go.\n\nDone.", {numbered}},
        // A lead-in that already ends a sentence keeps its mark; a "," or ";" gives way to ":".
        {u"I have two things to do. Number one, pack, number two, lock.", u"I have two things to do.\n\n1. Pack.\n2. Lock.",
            {numbered}},
        {u"First of all, number one, pack, number two, lock.", u"First of all:\n\n1. Pack.\n2. Lock.", {numbered}},
        {u"Is this ready? Number one, pack! Then number two, lock it? Then go!",
            u"Is this ready?\n\n1. Pack!\n2. Lock it?\n\nThen go!", {numbered}},
        // Markers before the first "one" stay in the lead-in; a broken sequence ends the run.
        {u"So number three, old, and number one, buy milk, number two, call mom, number four, rest.",
            u"So number three, old:\n\n1. Buy milk.\n2. Call mom, number four, rest.", {numbered}},
        // Questions: a question word asks, "how to" does not; "number two?" closes the item before it.
        {u"Number one, how do we start, number two, pack.", u"1. How do we start?\n2. Pack.", {numbered}},
        {u"Number one, how to start, number two, pack.", u"1. How to start.\n2. Pack.", {numbered}},
        {u"Number one, the plan, number two? The budget.", u"1. The plan?\n2. The budget.", {numbered}},
        // A title's full stop does not close the last item.
        {u"Notes: number one, pack, number two, call Dr. Smith. Then we go.",
            u"Notes:\n\n1. Pack.\n2. Call Dr. Smith.\n\nThen we go.", {numbered}},
        // A line break inside an item stays there; the question repair still reaches its end.
        {u"Notes: number one, pack the\nbags, number two? Lock it.", u"Notes:\n\n1. Pack the\nbags?\n2. Lock it.", {numbered}},
        // Nine items, the most that can be spoken.
        {u"Number one, a, number two, b, number three, c, number four, d, number five, e, number six, f, "
         u"number seven, g, number eight, h, number nine, i.",
            u"1. A.\n2. B.\n3. C.\n4. D.\n5. E.\n6. F.\n7. G.\n8. H.\n9. I.", {numbered}},
    });
}

TEST(SpokenNumberList, LeavesTextThatIsNoNumberedList)
{
    const std::vector<std::u16string> unchanged{
        u"Here's my list: number one, x, number three, y.",   // a value skipped
        u"Here's my list: 1st, x, number two, y.",            // forms mixed
        u"Number two, x, number three, y.",                   // no "one"
        u"Number one, x, number one, y.",                     // the same number twice
        u"Number two, x, number one, y.",                     // out of order
        u"Number one, buy milk.",                             // one marker
        u"First, pack the bags. Second, lock it. Then number one, a, number two, b.", // a sequence list's text
        u"Number one, 42, number two, 7.",                    // an item without letters
        u"Number one, see \"the plan\", number two, call mom.", // a quotation inside the list
        u"Number one, open https://example.com/a, number two, call mom.",
        u"Number one, number ten, number two, x.",            // "number ten" cannot start an item
        u"We need number one, x number two, y.",              // no lead before the markers
        u"Number one,x, number two, y.",                      // no space after the mark
    };
    std::vector<testing::LayoutCase> cases;
    for (const std::u16string& text : unchanged)
        cases.push_back({text, text, {}});
    expectLayout(applySpokenNumberList, cases);
}

TEST(SpokenNumberList, ProtectedSpanOutsideTheListStays)
{
    // A quotation before the list is part of the lead-in, one after it part of the tail.
    const std::u16string text = u"Read \"the memo\", number one, pack, number two, lock. See https://example.com/x.";
    FormatEdits edits;
    EXPECT_EQ(applySpokenNumberList(text, edits), u"Read \"the memo\":\n\n1. Pack.\n2. Lock.\n\nSee https://example.com/x.");
}

// The last item's sentence end is found however far into the text it lies, including when it is
// the last word before a long run of text.
TEST(SpokenNumberList, LongLastItemRunsToItsSentenceEnd)
{
    for (std::size_t words = 40; words <= 140; ++words) {
        std::u16string item = u"go";
        for (std::size_t i = 1; i < words; ++i)
            item += i % 7 == 0 ? u" Dr. Who" : u" far";
        std::u16string tail = u"Then";
        for (int i = 0; i < 400; ++i)
            tail += u" rest";
        const std::u16string text = u"Number one, pack, number two, " + item + u". " + tail + u".";
        FormatEdits edits;
        EXPECT_EQ(applySpokenNumberList(text, edits), u"1. Pack.\n2. G" + item.substr(1) + u".\n\n" + tail + u".")
            << words;
    }
}

TEST(SpokenNumberList, FormatsOneItem)
{
    struct Case {
        std::size_t index;
        std::u16string item;
        std::u16string line;
    };
    const Case cases[] = {
        {0, u"buy milk", u"1. Buy milk."},
        {8, u"are we done", u"9. Are we done?"},
        {1, u"whose turn is it", u"2. Whose turn is it?"},
        {2, u"who to ask", u"3. Who to ask."},
        {3, u"island trip", u"4. Island trip."}, // "is" only as a whole word
        {4, u"stop!", u"5. Stop!"},
        {10, u"éclair", u"11. Éclair."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumberedItem(c.index, c.item, numberedItemQuestionPattern), c.line) << testing::printable(c.item);
}

} // namespace
} // namespace sayloft::DeterministicFormat
