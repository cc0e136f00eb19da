#include "format/lists/AnnouncedLists.h"
#include "format/common/SentenceSplitting.h"
#include "format/lists/SequenceLists.h"
#include "text/DictationTextSafety.h"

#include "../LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

using testing::expectLayout;

const std::u16string letter(letterListRule);
const std::u16string afterLetters(paragraphAfterListRule);
const std::u16string letterSummary(listSummaryBreakRule);

const std::u16string groceries = u"I need three things: A, milk, B, eggs, and C, bread.";
const std::u16string groceriesLaidOut = u"I need three things:\n\nA. Milk.\nB. Eggs.\nC. Bread.";

TEST(AnnouncedLists, WorkedExampleGivesTheTextAndEditsInOrder)
{
    FormatEdits edits;
    const std::u16string result = applyAnnouncedLists(groceries + u" That's all.", edits);
    EXPECT_EQ(result, groceriesLaidOut + u"\n\nThat's all.");
    const FormatEdits expected{
        {letter, u", and C, b", u".\nC. B"},
        {letter, u", B, e", u".\nB. E"},
        {letter, u" A, m", u"\n\nA. M"},
        {afterLetters, u" ", u"\n\n"},
    };
    EXPECT_EQ(edits, expected);
}

TEST(AnnouncedLists, LaysOutLetteredItems)
{
    expectLayout(applyAnnouncedLists, {
        // The list ends the text: nothing after it to break.
        {groceries, groceriesLaidOut, {letter, letter, letter}},
        // Digits and a full stop announce too; the last item's own words follow its letter.
        {u"We have 2 tasks. A, pack the car, and B, lock the door.", u"We have 2 tasks.\n\nA. Pack the car.\nB. Lock the door.",
            {letter, letter}},
        // A word that holds a capital keeps its spelling; one that starts with a capital needs none.
        {u"Buy two things: A, iPhone cases, and B, Bluetooth mice.", u"Buy two things:\n\nA. iPhone cases.\nB. Bluetooth mice.",
            {letter, letter}},
        // Six items, the most a list can hold; tabs and runs of spaces in the markers.
        {u"Six steps: A,\ta, B, b,  C, c, D, d, E, e, and F,  f.", u"Six steps:\n\nA. A.\nB. B.\nC. C.\nD. D.\nE. E.\nF. F.",
            {letter, letter, letter, letter, letter, letter}},
        // A capital that is more than one code unit long.
        {u"Two points: A, ǆemal, and B, ß-test.", u"Two points:\n\nA. Ǆemal.\nB. SS-test.", {letter, letter}},
    });
}

TEST(AnnouncedLists, BreakAfterTheList)
{
    expectLayout(applyAnnouncedLists, {
        // Sentence end and summary on the same spaces: the sentence end's rule.
        {groceries + u" These are staples.", groceriesLaidOut + u"\n\nThese are staples.", {letter, letter, letter, afterLetters}},
        // "etc." may be an abbreviation: no break there, but the summary sentence gets one.
        {u"I need two things: A, milk, and B, bread etc. Tomorrow we shop. Those are staples.",
            u"I need two things:\n\nA. Milk.\nB. Bread etc. Tomorrow we shop.\n\nThose are staples.", {letter, letter, letterSummary}},
        // A later summary sentence gets its own break.
        {u"I need two things: A, milk, and B, fresh bread. These are staples. We go now. All of those are cheap.",
            u"I need two things:\n\nA. Milk.\nB. Fresh bread.\n\nThese are staples. We go now.\n\nAll of those are cheap.",
            {letter, letter, afterLetters, letterSummary}},
        // A title and one name-like piece: the break falls after the name.
        {u"Two tasks: A, pack, and B, call Dr. Johnson. Then we go.",
            u"Two tasks:\n\nA. Pack.\nB. Call Dr. Johnson.\n\nThen we go.", {letter, letter, afterLetters}},
        {u"Two tasks: A, pack, and B, call Dr. van Dijkstra. Then we go.",
            u"Two tasks:\n\nA. Pack.\nB. Call Dr. van Dijkstra.\n\nThen we go.", {letter, letter, afterLetters}},
        // After a title, five pieces are no name.
        {u"Two tasks: A, pack, and B, call Dr. Ann Bea Cat Dee Eve. Then we go.",
            u"Two tasks:\n\nA. Pack.\nB. Call Dr. Ann Bea Cat Dee Eve. Then we go.", {letter, letter}},
        // A short capitalised word may be an abbreviation ("Bob." before "Then").
        {u"Two tasks: A, pack, and B, call Bob. Then we go.", u"Two tasks:\n\nA. Pack.\nB. Call Bob. Then we go.",
            {letter, letter}},
        // Initials and a lower-case or numeric continuation end no sentence; the next full stop does.
        {u"Two tasks: A, pack, and B, ask J.R. Then we go.", u"Two tasks:\n\nA. Pack.\nB. Ask J.R. Then we go.",
            {letter, letter}},
        {u"Two tasks: A, pack, and B, buy eggs. then 12. Then we go.",
            u"Two tasks:\n\nA. Pack.\nB. Buy eggs. then 12.\n\nThen we go.", {letter, letter, afterLetters}},
        // Only spaces after the list become the break; a line feed already there is kept.
        {u"Two tasks: A, pack, and B, lock.\nThen we go.", u"Two tasks:\n\nA. Pack.\nB. Lock.\nThen we go.", {letter, letter}},
    });
}

TEST(AnnouncedLists, LeavesTextThatIsNoLetteredList)
{
    const std::vector<std::u16string> unchanged{
        u"I need two things: A, x, B, y, and C, z.",       // count differs from the items
        u"I need three things: A, milk, B, eggs.",         // too few items
        u"I need three things: A, milk, C, eggs, and D, bread.", // out of sequence
        u"I need two things: B, milk, and A, eggs.",       // not from A
        u"I need two things: A, milk, and A, eggs.",       // the same letter twice
        u"I need two things: a, milk, b, eggs.",           // lower-case letters
        u"We have 1 items: A, milk.",                      // a count below 2
        u"We have seven things: A, a, B, b, C, c, D, d, E, e, F, f, and G, g.",
        u"I need one thing: A, milk, B, eggs.",            // a singular noun announces nothing
        u"I need three things: A, milk. B, eggs. C, bread.", // items closed by full stops
        u"I need two things. Buy A, milk, B, eggs.",       // the first marker must follow the announcement
        u"I need two things: A, milk, \"B, eggs\", and C, bread.", // a marker inside a quotation
        u"I need two things: A, milk, and B, eggs. Then three items: A, x, B, y, and C, z.", // a later list
        u"I need two things: A, milk, and B, eggs. Later, F, done.", // a lettered marker after the list
        u"A, milk, B, eggs.",                              // no announcement
    };
    std::vector<testing::LayoutCase> cases;
    for (const std::u16string& text : unchanged)
        cases.push_back({text, text, {}});
    expectLayout(applyAnnouncedLists, cases);
}

TEST(AnnouncedLists, ProtectedLiteralsKeepTheirSpelling)
{
    // The item's first word is a web address: the marker is laid out, the address is not capitalised.
    const std::u16string text = u"I need two things: A, https://example.com/x now, and B, milk. Then we go.";
    FormatEdits edits;
    const std::u16string result = applyAnnouncedLists(text, edits);
    EXPECT_EQ(result, u"I need two things:\n\nA. https://example.com/x now.\nB. Milk.\n\nThen we go.");
    EXPECT_EQ(DictationTextSafety::protectedSubstrings(result), DictationTextSafety::protectedSubstrings(text));

    // A summary opener inside a quotation keeps its space; the summary sentence after it breaks.
    FormatEdits quoted;
    EXPECT_EQ(applyAnnouncedLists(groceries + u" They said \"we want more. These are fine\" today. These are staples.", quoted),
        groceriesLaidOut + u"\n\nThey said \"we want more. These are fine\" today.\n\nThese are staples.");
    EXPECT_EQ(testing::ruleIds(quoted), (std::vector<std::u16string>{letter, letter, letter, afterLetters, letterSummary}));
}

} // namespace
} // namespace sayloft::DeterministicFormat
