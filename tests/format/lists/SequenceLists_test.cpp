/*
 * Checks how applySpokenSequenceLists sets runs such as "First, ... Second, ..." and "One, ...
 * Two, ..." on lines of their own, and what stops it from doing so. Tables of whole texts come
 * first, with the rule ids of the expected edits or with no edits at all. The later tests call
 * newlines, countStatedBefore, isPlainListRequest and insertBreaks directly, with matches built by
 * hand instead of found by a regex.
 */
#include "format/common/SentenceSplitting.h"
#include "format/lists/SequenceLists.h"

#include "../LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

using testing::expectLayout;

// The id of a break before an item. Changes to an item's comma are reported under it as well and
// have no id of their own.
const std::u16string item(enumeratedListRule);
const std::u16string after(paragraphAfterListRule);
// Used for summary sentences further on. The first break after a list carries the id above, even
// when a summary sentence follows, as in "These are easy."
const std::u16string summary(listSummaryBreakRule);

const std::u16string plan = u"First, book the room. Second, send the invite. Third, order lunch.";
// Starts with the two line feeds that replace the space before the list. The cases therefore put
// "plan. " with a space before the input, but "plan." without one before the result.
const std::u16string planLaidOut = u"\n\nFirst, book the room.\nSecond, send the invite.\nThird, order lunch.";

TEST(SequenceLists, OrdinalSequences)
{
    // A stated count changes two things. It closes the list, so "Then we celebrate." starts a
    // paragraph instead of staying with the last item. It also lets "Third we test it." in as an
    // item without a comma; with no count, that sentence stays part of the second item.
    expectLayout(applySpokenSequenceLists, {
        // An open list: a connective continues the last item.
        {u"We have a plan. " + plan + u" Then we celebrate.", u"We have a plan." + planLaidOut + u" Then we celebrate.",
            {item, item, item}},
        // A stated count completes the list: the next sentence starts a paragraph.
        {u"We need three things. " + plan + u" Then we celebrate.",
            u"We need three things." + planLaidOut + u"\n\nThen we celebrate.", {item, item, item, after}},
        // At the very start of the text the first item gets no line feeds.
        {plan, u"First, book the room.\nSecond, send the invite.\nThird, order lunch.", {item, item}},
        // Comma spacing and "and" are kept as spoken, the comma normalised.
        {u"Ok. First,  book it. And second,\tsend it.", u"Ok.\n\nFirst, book it.\nAnd second, send it.", {item, item}},
        // Line feeds already in the gap are kept; an item at a line start gets none added.
        {u"Ok.\n\n\nFirst, book it.\nSecond, send it.", u"Ok.\n\n\nFirst, book it.\nSecond, send it.", {}},
        // A final item after a one-sentence second item; the list is then complete.
        {u"Ok. First, book it. Second, send it. Finally, eat. Then we rest.",
            u"Ok.\n\nFirst, book it.\nSecond, send it.\nFinally, eat.\n\nThen we rest.", {item, item, item, after}},
        {u"Ok. First, book it. Second and lastly, send it. Then we rest.",
            u"Ok.\n\nFirst, book it.\nSecond and lastly, send it.\n\nThen we rest.", {item, item, after}},
        // An item of two sentences: blank lines before every item, no break after the list.
        {u"Ok. First, book it. It is small. Second, send it. Lunch follows.",
            u"Ok.\n\nFirst, book it. It is small.\n\nSecond, send it. Lunch follows.", {item, item}},
        // Stated count: comma-less later items are added and gain their commas.
        {u"There are four steps. First, plan it. Second, build it. Third we test it. Fourth we ship it. Lunch follows.",
            u"There are four steps.\n\nFirst, plan it.\nSecond, build it.\nThird, we test it.\nFourth, we ship it.\n\nLunch follows.",
            {item, item, item, item, after}},
        {u"Ok. First, plan it. Second, build it. Third we test it.",
            u"Ok.\n\nFirst, plan it.\nSecond, build it. Third we test it.", {item, item}},
        // Summary sentences after the list start paragraphs.
        {u"Ok. First, plan it. Second, build it. These are easy. All of these matter.",
            u"Ok.\n\nFirst, plan it.\nSecond, build it.\n\nThese are easy.\n\nAll of these matter.",
            {item, item, after, summary}},
    });
}

TEST(SequenceLists, NumberWordsAndAnnouncements)
{
    // In the middle case "Good." stands between two lists: the break before it closes the first
    // list, the break after it opens the second, hence the five ids. In the last case the request
    // for three things is met by exactly three items.
    expectLayout(applySpokenSequenceLists, {
        {u"Ok. One, plan it. Two, build it. Three, ship it.", u"Ok.\n\nOne, plan it.\nTwo, build it.\nThree, ship it.",
            {item, item, item}},
        // Both passes can lay out a list in the same text.
        {u"Ok. First, plan. Second, build. Good. One, eat. Two, rest.",
            u"Ok.\n\nFirst, plan.\nSecond, build.\n\nGood.\n\nOne, eat.\nTwo, rest.", {item, item, after, item, item}},
        {u"Give me three things for the trip. First, a map. Second, a hat. Third, a bag.",
            u"Give me three things for the trip.\n\nFirst, a map.\nSecond, a hat.\nThird, a bag.", {item, item, item}},
    });
}

TEST(SequenceLists, NotAList)
{
    // The run must begin with a bare first item and go up one by one, so a missing first, a gap, a
    // repeat, a lone item or "And first" rules it out. So does a number already before it, a
    // lead-in that reports another text ("The manual says"), a fourth item where three were asked
    // for, or a request that goes on with "according to the guide" or "to pack". Two competing
    // counts, a quotation and items without commas also leave the text alone.
    const std::u16string unchanged[] = {
        u"Ok. Second, send it. Third, order lunch.",
        u"Ok. First, book it. Third, order lunch.",
        u"Ok. First, book it. First, order lunch.",
        u"Ok. First, book it.",
        u"Ok. And first, book it. Second, send it.",
        u"1. First, book it. Second, send it.",
        u"The manual says the following. First, book it. Second, send it.",
        u"The page lists two steps. First, book it. Second, send it.",
        u"Give me three things for the trip. First, a map. Second, a hat. Third, a bag. Fourth, a cap.",
        u"Give me three things for the trip according to the guide. First, a map. Second, a hat. Third, a bag.",
        u"Give me three things to pack. First, a map. Second, a hat. Third, a bag.",
        u"I have two things and three tasks. First, a map. Second, a hat.",
        u"Ok. \"First, book it. Second, send it.\"",
        u"Ok. First book it. Second send it.",
        u"",
        u"\n\n  \n",
    };
    for (const std::u16string& text : unchanged) {
        FormatEdits edits;
        EXPECT_EQ(testing::printable(applySpokenSequenceLists(text, edits)), testing::printable(text));
        EXPECT_TRUE(edits.empty()) << testing::printable(text);
    }
}

TEST(SequenceLists, GuardsThatLetAListThrough)
{
    // "questions" is no count-mention noun; "the notes" is a noun, not a reporting verb.
    FormatEdits edits;
    // EXPECT_NE shows only that the text was changed, not how it was laid out. The edits collected
    // here are not looked at.
    EXPECT_NE(applySpokenSequenceLists(u"I have two questions and three tasks. First, a map. Second, a hat.", edits),
        u"I have two questions and three tasks. First, a map. Second, a hat.");
    EXPECT_NE(applySpokenSequenceLists(u"Read the notes. First, a map. Second, a hat.", edits),
        u"Read the notes. First, a map. Second, a hat.");
}

TEST(SequenceLists, Helpers)
{
    // Only the line feeds remain: one after a and two after b make three.
    EXPECT_EQ(newlines(u"a\nb\n\nc"), u"\n\n\n");
    EXPECT_EQ(newlines(u""), u"");

    // Builds a match whose group 0 covers the word "First", given as start and length. The text
    // must contain that word, otherwise the start would be npos.
    const auto firstItem = [](std::u16string_view text) {
        RegexMatch match;
        match.groups.push_back(TextRange{text.find(u"First"), 5});
        return match;
    };
    const std::u16string four = u"Hi. There are four steps. First, a.";
    EXPECT_EQ(countStatedBefore(firstItem(four), four), 4);
    // The count may be a digit, with other words before its noun, and an exclamation mark and a
    // line feed may stand between it and the item.
    const std::u16string digits = u"Hi. We have 3 small quick things!\n First, a.";
    EXPECT_EQ(countStatedBefore(firstItem(digits), digits), 3);
    // Two counts in one sentence leave it open which one is meant, so there is no result.
    const std::u16string two = u"We have two steps and three tasks. First, a.";
    EXPECT_EQ(countStatedBefore(firstItem(two), two), std::nullopt);
    // A count of one is not returned as 1 but as no count at all.
    const std::u16string one = u"We have one step. First, a.";
    EXPECT_EQ(countStatedBefore(firstItem(one), one), std::nullopt);

    RegexMatch announcement;
    // The 15 units are exactly the length of "Give me 3 items", so the checks below turn on what
    // comes after that phrase.
    announcement.groups.push_back(TextRange{0, 15});
    EXPECT_TRUE(isPlainListRequest(announcement, u"Give me 3 items"));
    EXPECT_TRUE(isPlainListRequest(announcement, u"Give me 3 items for the trip"));
    EXPECT_TRUE(isPlainListRequest(announcement, u"Give me 3 items that includes food"));
    EXPECT_FALSE(isPlainListRequest(announcement, u"Give me 3 items to pack"));
    EXPECT_FALSE(isPlainListRequest(announcement, u"Give me 3 items for us, please"));
    EXPECT_FALSE(isPlainListRequest(announcement, u"Give me 3 items per the guide"));
    // Here the text has 7 units and the match claims 15, so the answer must be false, with no read
    // past the end.
    EXPECT_FALSE(isPlainListRequest(announcement, u"Give me"));
    EXPECT_FALSE(isPlainListRequest(std::nullopt, u"Give me 3 items"));
}

TEST(SequenceLists, InsertBreaksSkipsBeforeTheMatchAndProtectedSpans)
{
    std::u16string text = u"A. These one. B. These two. \"C. These three.\" D. These four.";
    RegexMatch start;
    // The match marks where work begins: "B." starts at 14 and ends at 16, so the space right
    // behind it is the first that may become a break.
    start.groups.push_back(TextRange{text.find(u"B."), 2});
    FormatEdits edits;
    // The lookarounds keep the full stop and "These" out of the match, so only the spaces are
    // replaced, directly in text. Of the four candidates, the one before the match and the one
    // inside the quotation stay, which leaves two edits.
    insertBreaks(u"(?<=[.!?])\\s+(?=These\\b)", text, u"test-break", edits, start);
    EXPECT_EQ(text, u"A. These one. B.\n\nThese two. \"C. These three.\" D.\n\nThese four.");
    EXPECT_EQ(edits.size(), 2u);
}

} // namespace
} // namespace sayloft::DeterministicFormat
