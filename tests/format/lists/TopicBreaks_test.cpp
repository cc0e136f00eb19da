/*
 * Runs each topic-break rule alone and then through layoutLists, which combines them with the list
 * rules. A rule takes the text and an edit list, returns the new text and adds one edit for each
 * break it makes, so the tests compare the text and mostly the rule ids as well. A row whose
 * expected text equals its input, with no ids, shows when a rule must leave the text alone.
 */
#include "format/lists/LayoutLists.h"
#include "format/lists/TopicBreaks.h"

#include "../LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

using testing::expectLayout;

const std::u16string topic(explicitTopicBreakRule);
// "final" is special to the compiler only in class and virtual function declarations, so it is a
// legal variable name here.
const std::u16string final(finalTopicBreakRule);

// n filler words of running text ("w1 w2 ... wn").
std::u16string words(int n)
{
    std::u16string text;
    for (int i = 1; i <= n; ++i) {
        // The space goes before each word but the first, so a caller can add the full stop
        // directly: words(2) + "." is "w1 w2.".
        if (i > 1)
            text += u' ';
        text += u"w" + text::fromUtf8(std::to_string(i));
    }
    return text;
}

TEST(TopicBreaks, ExplicitTopicChange)
{
    // The blank line replaces whatever space followed the sentence mark, be it two spaces or a
    // line feed, and the phrase keeps its own case. A sentence mark inside a quotation does not
    // count.
    expectLayout(applyExplicitTopicBreak, {
        {u"We shipped the release. On another topic, lunch is at noon.",
            u"We shipped the release.\n\nOn another topic, lunch is at noon.", {topic}},
        {u"Done. Separately, we need a room.", u"Done.\n\nSeparately, we need a room.", {topic}},
        {u"Done!  as for the budget it is fine.", u"Done!\n\nas for the budget it is fine.", {topic}},
        {u"Done?\nRegarding lunch, yes.", u"Done?\n\nRegarding lunch, yes.", {topic}},
        {u"Done. Turning to hiring, we wait. On a different note the office moves.",
            u"Done.\n\nTurning to hiring, we wait.\n\nOn a different note the office moves.", {topic, topic}},
        // Already its own paragraph: nothing to change.
        {u"Done.\n\nSeparately, we need a room.", u"Done.\n\nSeparately, we need a room.", {}},
        // No sentence end before the phrase.
        {u"On another topic, lunch is at noon.", u"On another topic, lunch is at noon.", {}},
        {u"We shipped, on another topic, lunch.", u"We shipped, on another topic, lunch.", {}},
        {u"Done. Separately.", u"Done. Separately.", {}},
        {u"Done. Regardless, we go.", u"Done. Regardless, we go.", {}},
        {u"He said \"done. Separately, we go\" loudly.", u"He said \"done. Separately, we go\" loudly.", {}},
    });
}

TEST(TopicBreaks, FinalMarker)
{
    // The five words after the blank line count too: 55 + 5 reaches the limit of 60, while 54 + 5
    // falls one short and stays unchanged.
    const std::u16string longParagraphs = words(55) + u".\n\nThen more. Finally, we rest.";      // 60 words
    const std::u16string shortParagraphs = words(54) + u".\n\nThen more. Finally, we rest.";     // 59 words
    // With 58 + 5 = 63 words the length is enough, so it is the missing blank line that holds the
    // break back.
    const std::u16string noParagraph = words(58) + u". Then more. Finally, we rest.";
    // "So first" stands in the marker's own paragraph and blocks the break; in firstEarlier the
    // "First" is a paragraph further up and does not.
    const std::u16string withFirst = words(56) + u".\n\nSo first we plan. Lastly, we rest.";
    const std::u16string firstEarlier = u"First we plan. " + words(56) + u".\n\nThen more. Lastly, we rest.";
    expectLayout(applyFinalTopicBreak, {
        {longParagraphs, words(55) + u".\n\nThen more.\n\nFinally, we rest.", {final}},
        {firstEarlier, u"First we plan. " + words(56) + u".\n\nThen more.\n\nLastly, we rest.", {final}},
        {shortParagraphs, shortParagraphs, {}},
        {noParagraph, noParagraph, {}},
        {withFirst, withFirst, {}},
        {words(56) + u".\n\nThen more. Finally we rest.", words(56) + u".\n\nThen more. Finally we rest.", {}},
        {words(56) + u".\n\nThen more, finally, we rest.", words(56) + u".\n\nThen more, finally, we rest.", {}},
    });
}

TEST(TopicBreaks, FinalMarkerSplitsParagraphsAsTheTextReads)
{
    // Three line feeds: the paragraph after the pair starts with the third, so "First" is not at
    // a sentence start of that paragraph and the marker gets its break.
    const std::u16string oddRun = words(56) + u".\n\n\nFirst we plan. Lastly, we rest.";
    FormatEdits edits;
    EXPECT_EQ(applyFinalTopicBreak(oddRun, edits), words(56) + u".\n\n\nFirst we plan.\n\nLastly, we rest.");
    // Four line feeds are two whole pairs, so this paragraph begins right at "First", which then
    // blocks the break.
    const std::u16string evenRun = words(56) + u".\n\n\n\nFirst we plan. Lastly, we rest.";
    EXPECT_EQ(applyFinalTopicBreak(evenRun, edits), evenRun);
}

TEST(TopicBreaks, LayoutListsRunsTopicRulesOnlyWithoutBlankLine)
{
    // The text has no blank line itself, so the two calls differ only by the flag: true switches
    // the topic rules off while the list is still laid out.
    const std::u16string text = u"We shipped. Separately, we plan. First, book the room. Second, send the invite.";
    FormatEdits edits;
    EXPECT_EQ(layoutLists(text, false, edits),
        u"We shipped.\n\nSeparately, we plan.\n\nFirst, book the room.\nSecond, send the invite.");
    // The topic edit comes first, then one edit for each of the two list items.
    EXPECT_EQ(testing::ruleIds(edits), (std::vector<std::u16string>{topic, u"enumerated-list", u"enumerated-list"}));

    // Emptied so that the ids checked below come from the second call alone.
    edits.clear();
    EXPECT_EQ(layoutLists(text, true, edits),
        u"We shipped. Separately, we plan.\n\nFirst, book the room.\nSecond, send the invite.");
    EXPECT_EQ(testing::ruleIds(edits), (std::vector<std::u16string>{u"enumerated-list", u"enumerated-list"}));
}

TEST(TopicBreaks, LayoutListsEndsWithOrdinalTopics)
{
    FormatEdits edits;
    EXPECT_EQ(layoutLists(u"We met. The first thing is the budget. The second thing is the timeline. Lunch is at noon.", false, edits),
        u"We met.\n\nThe first thing is the budget.\nThe second thing is the timeline.\n\nLunch is at noon.");
    // Two items give two list edits, and the blank line before "Lunch" is an edit of its own.
    EXPECT_EQ(testing::ruleIds(edits),
        (std::vector<std::u16string>{u"ordinal-topic-list", u"ordinal-topic-list", u"paragraph-after-list"}));
}

} // namespace
} // namespace sayloft::DeterministicFormat
