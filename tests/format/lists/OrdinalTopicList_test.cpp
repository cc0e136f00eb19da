/*
 * Checks how applyOrdinalTopicList puts sentences such as "The first thing is ..." on lines of
 * their own. The layout cases give an input, the expected text and the rule ids of the expected
 * edits. Items of one sentence each are set on successive lines, while a longer item puts blank
 * lines between the items. Text without a run that starts at the first ordinal and goes up one by
 * one must come back unchanged, with no edits.
 */
#include "format/lists/OrdinalTopicList.h"
#include "format/common/SentenceSplitting.h"

#include "../LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

using testing::expectLayout;

const std::u16string topicItem(ordinalTopicListRule);
// This id is not special to ordinal topics: the sequence lists report their closing break with it
// too.
const std::u16string afterTopics(paragraphAfterListRule);

TEST(OrdinalTopicList, LaysOutTheItems)
{
    // There is one id for each gap that changes. In the first case these are the gaps before the
    // first item, between the two items, and after the list, which gives two item ids and one
    // closing id. Where the first item needs no new break, its id drops out as well.
    expectLayout(applyOrdinalTopicList, {
        {u"We met today. The first thing is the budget. The second thing is the timeline. Lunch is at noon.",
            u"We met today.\n\nThe first thing is the budget.\nThe second thing is the timeline.\n\nLunch is at noon.",
            {topicItem, topicItem, afterTopics}},
        // At the start of the text the first item needs no break.
        {u"The first thing is the budget. The second thing is the timeline.",
            u"The first thing is the budget.\nThe second thing is the timeline.", {topicItem}},
        {u"Notes. The 1st point is cost. The 2nd point is time. And then the third one was hiring. Done here.",
            u"Notes.\n\nThe 1st point is cost.\nThe 2nd point is time.\nAnd then the third one was hiring.\n\nDone here.",
            {topicItem, topicItem, topicItem, afterTopics}},
        // An item already on its own line keeps its place.
        {u"Notes.\nThe first step is cost. The second step is time.",
            u"Notes.\nThe first step is cost.\nThe second step is time.", {topicItem}},
        // One item of two sentences: every item its own paragraph, no break after the list.
        {u"Hi. The first thing is the budget. It is tight. The second thing is the timeline. Lunch is at noon.",
            u"Hi.\n\nThe first thing is the budget. It is tight.\n\nThe second thing is the timeline. Lunch is at noon.",
            {topicItem, topicItem}},
        // The next sentence continues the item: a reference, a connective, the next ordinal.
        {u"Hi. The first thing is cost. The second thing is time. It matters.",
            u"Hi.\n\nThe first thing is cost.\nThe second thing is time. It matters.", {topicItem, topicItem}},
        {u"Hi. The first thing is cost. The second thing is time. Third, we rest.",
            u"Hi.\n\nThe first thing is cost.\nThe second thing is time. Third, we rest.", {topicItem, topicItem}},
    });
}

TEST(OrdinalTopicList, FiveItemsHaveNoNextOrdinal)
{
    // The list ends at five, so "Sixth," does not count as a continuation and starts a paragraph
    // of its own.
    const std::u16string five = u"Hi. The first is cost. The second is time. The third is risk. The fourth is scope. The fifth is staff. Sixth, we rest.";
    FormatEdits edits;
    EXPECT_EQ(applyOrdinalTopicList(five, edits),
        u"Hi.\n\nThe first is cost.\nThe second is time.\nThe third is risk.\nThe fourth is scope.\nThe fifth is staff.\n\nSixth, we rest.");
    // The closing break is recorded as the last edit.
    EXPECT_EQ(edits.back().rule, afterTopics);
    // With four items "Fifth," is the next ordinal and continues the list.
    const std::u16string four = u"Hi. The first is cost. The second is time. The third is risk. The fourth is scope. Fifth, we rest.";
    // Emptied so that the second call starts from the same state as the first.
    edits.clear();
    EXPECT_EQ(applyOrdinalTopicList(four, edits),
        u"Hi.\n\nThe first is cost.\nThe second is time.\nThe third is risk.\nThe fourth is scope. Fifth, we rest.");
}

TEST(OrdinalTopicList, LeavesOtherTextAlone)
{
    // In turn: wrong order, a single item, a skipped ordinal, a repeated ordinal, dates ("first of
    // May"), an item inside quotation marks, an item inside backticks, and texts with no words.
    const std::u16string unchanged[] = {
        u"Hi. The second thing is X. The first thing is Y.",
        u"Hi. The first thing is the budget. Lunch is at noon.",
        u"Hi. The first thing is X. The third thing is Y.",
        u"Hi. The first thing is X. The first thing is Y.",
        u"Hi. The first of May is X. The second of May is Y.",
        u"Hi. \"The first thing is X.\" The second thing is Y.",
        u"Hi. The first thing is X. `The second thing is Y.`",
        u"",
        u" \n \n",
    };
    for (const std::u16string& text : unchanged) {
        FormatEdits edits;
        EXPECT_EQ(applyOrdinalTopicList(text, edits), text) << testing::printable(text);
        // Equal text is not enough: an edit reported for a change that never happened must fail
        // too.
        EXPECT_TRUE(edits.empty()) << testing::printable(text);
    }
}

} // namespace
} // namespace sayloft::DeterministicFormat
