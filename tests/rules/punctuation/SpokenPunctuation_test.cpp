/*
 * Checks how spoken words such as "period" or "new line" turn into marks and breaks, and when they
 * stay ordinary words. In the texts "¶" stands for a line break token and "§" for a paragraph
 * break token. Most tables run apply over a whole sentence; the words before and after the spoken
 * phrase decide between a command and a noun. The last tests call the helpers on their own:
 * reading a break at an index, making a comparison key and attaching a mark to the last word.
 */
#include "rules/punctuation/SpokenPunctuation.h"

#include "../repair/SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::joined;
using testing::TextCase;
using testing::through;
using testing::tokens;

TEST(SpokenPunctuationTest, SpokenMarksAndBreaks)
{
    // A mark goes onto the last word, even across a break: "hello new line period" gives "hello.
    // ¶". It replaces a mark already there, so "ok; period" ends as "ok.", but the period of
    // "U.S." belongs to the word and stays before the comma. With no word to attach to, as in
    // "question mark" or "¶ period", the spoken words are kept.
    const std::vector<TextCase> cases = {
        {"see you then period", "see you then."},
        {"see you then period period", "see you then."},
        {"send it comma then call me", "send it, then call me"},
        {"really exclamation point", "really!"},
        {"wow exclamation mark", "wow!"},
        {"is it question mark", "is it?"},
        {"dear team new paragraph thanks", "dear team § thanks"},
        {"first line new line second line", "first line ¶ second line"},
        {"ends here new line", "ends here ¶"},
        {"Period. is a word", "Period. is a word"},
        {"question mark", "question mark"},
        {"a question about it", "a question about it"},
        {"exclamation marks", "exclamation marks"},
        {"hello new line period", "hello. ¶"},
        {"hello, comma", "hello,"},
        {"U.S. comma", "U.S.,"},
        {"ok; period", "ok."},
        {"ok? exclamation point", "ok!"},
        {"that's the end period", "that's the end."},
        {"Comma, then more", "Comma, then more"},
        {"¶ period", "¶ period"},
        {"new", "new"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(SpokenPunctuation::apply, c.in), c.out) << c.in;
}

TEST(SpokenPunctuationTest, NounUsesStayWords)
{
    // The noun is recognised from either side: "grace", "oxford" or "trial" before the mark word,
    // or "item", "of" or "style" after the break words.
    const std::vector<TextCase> cases = {
        {"we have a grace period", "we have a grace period"},
        {"use the oxford comma", "use the oxford comma"},
        {"during the trial period we pay", "during the trial period we pay"},
        {"add a new line item", "add a new line item"},
        {"start a new line of code", "start a new line of code"},
        {"pick a new paragraph style", "pick a new paragraph style"},
        // After a spoken break the word before "period" is "grace", so it stays a noun.
        {"a grace new line period", "a grace ¶ period"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(SpokenPunctuation::apply, c.in), c.out) << c.in;
}

TEST(SpokenPunctuationTest, BreakWordsAfterAnArticleOrDeterminerAreANoun)
{
    // The determiner must stand directly before "new": "the end new line" still breaks, and so
    // does "a ¶ new line", where a break token lies between. In "a new line period" only the break
    // is refused; "period" is still a mark and goes onto "line".
    const std::vector<TextCase> cases = {
        {"we need a new paragraph about the budget", "we need a new paragraph about the budget"},
        {"add the new line item", "add the new line item"},
        {"start a new line of code", "start a new line of code"},
        {"write another new paragraph", "write another new paragraph"},
        {"fix their new line", "fix their new line"},
        {"write an new line here", "write an new line here"},
        {"the new paragraph is long", "the new paragraph is long"},
        {"each new paragraph starts", "each new paragraph starts"},
        {"every new line counts", "every new line counts"},
        {"my new paragraph", "my new paragraph"},
        {"is your new line there", "is your new line there"},
        {"our new paragraph", "our new paragraph"},
        {"a new line period", "a new line."},
        // Still breaks: other words before, or the determiner ends a sentence or a clause.
        {"we agreed on the budget new paragraph the next steps", "we agreed on the budget § the next steps"},
        {"I like that. new paragraph next", "I like that. § next"},
        {"pick this, new line then that", "pick this, ¶ then that"},
        {"the end new line the start", "the end ¶ the start"},
        {"new paragraph the plan", "§ the plan"},
        {"a ¶ new line b", "a ¶ ¶ b"},
        {"anew new line", "anew ¶"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(SpokenPunctuation::apply, c.in), c.out) << c.in;
    const Tokens list = tokens("we need a new paragraph");
    // Index 3 is "new" and "a" stands before it, so breakMarker itself looks at the previous word,
    // not only at the words that follow.
    EXPECT_EQ(SpokenPunctuation::breakMarker(3, list), std::nullopt);
}

// "one", "this" and "that" end a clause as often as they lead a noun: after them the spoken
// words are a break.
TEST(SpokenPunctuationTest, BreakWordsAfterAWordThatEndsAClauseBreak)
{
    // In "item one new line item two" the "one" before does not block the break, and "two" after
    // "item" shows a new list entry. In "update new line items in the budget" no count follows
    // "items", so the words remain a noun.
    const std::vector<TextCase> cases = {
        {"step one new line step two", "step one ¶ step two"},
        {"item one new line item two", "item one ¶ item two"},
        {"step one new paragraph step two", "step one § step two"},
        {"I like that new paragraph thanks for the help", "I like that § thanks for the help"},
        {"do this new line then that", "do this ¶ then that"},
        {"option one new line option two new line option three", "option one ¶ option two ¶ option three"},
        // A count after "item" or "number" makes it the next item, not a "new line item".
        {"item 1 new line item 2", "item 1 ¶ item 2"},
        {"number one new line number two", "number one ¶ number two"},
        {"update new line items in the budget", "update new line items in the budget"},
        {"new line number of rows", "new line number of rows"},
        {"item 3 new line items 4 and 5", "item 3 ¶ items 4 and 5"},
        {"number 1 new paragraph numbers 2 to 4", "number 1 § numbers 2 to 4"},
        // Only words that count items: after the other continuation words a count keeps the noun.
        {"add new line in 2 places", "add new line in 2 places"},
        {"start new paragraph of 3 sentences", "start new paragraph of 3 sentences"},
        {"use new line for 2 entries", "use new line for 2 entries"},
        {"put new paragraph on 2 pages", "put new paragraph on 2 pages"},
        {"set new line spacing 2", "set new line spacing 2"},
        {"choose new paragraph style one", "choose new paragraph style one"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(SpokenPunctuation::apply, c.in), c.out) << c.in;
}

TEST(SpokenPunctuationTest, EdgeInputsAreDefined)
{
    EXPECT_TRUE(SpokenPunctuation::apply({}).empty());
    const Tokens breaks = tokens("¶ § ¶");
    EXPECT_EQ(SpokenPunctuation::apply(breaks), breaks);
    EXPECT_EQ(through(SpokenPunctuation::apply, "... !!"), "... !!");
    // The first "period" has no word before it and stays; the next marks replace each other.
    EXPECT_EQ(through(SpokenPunctuation::apply, "period period comma"), "period,");
}

TEST(SpokenPunctuationTest, BreakMarkerReadsOnlyWholeSpokenBreaks)
{
    // Index 1 is "New" and index 2 is "line.", so neither the capital nor the closing period hides
    // the phrase. A match must start at the given index: index 0, "say", gives nothing although a
    // break follows.
    const Tokens list = tokens("say New line. now new paragraph of text new");
    EXPECT_EQ(SpokenPunctuation::breakMarker(1, list), DeterministicFormat::lineBreakToken);
    EXPECT_EQ(SpokenPunctuation::breakMarker(4, list), std::nullopt); // "new paragraph of"
    EXPECT_EQ(SpokenPunctuation::breakMarker(8, list), std::nullopt); // last token
    // The index may be negative or past the end; both give no marker instead of a read outside the
    // list.
    EXPECT_EQ(SpokenPunctuation::breakMarker(-1, list), std::nullopt);
    EXPECT_EQ(SpokenPunctuation::breakMarker(40, list), std::nullopt);
    EXPECT_EQ(SpokenPunctuation::breakMarker(0, list), std::nullopt);
}

TEST(SpokenPunctuationTest, KeyTrimsAndLowersButKeepsApostrophes)
{
    EXPECT_EQ(SpokenPunctuation::tokenKey(u"Period."), u"period");
    // A break token has a key of its own, while a token of bare punctuation has an empty one.
    EXPECT_EQ(SpokenPunctuation::tokenKey(DeterministicFormat::lineBreakToken), u"nl");
    EXPECT_EQ(SpokenPunctuation::tokenKey(u"--"), u"");
    EXPECT_EQ(SpokenPunctuation::tokenKey(u"Don\u2019t,"), u"don\u2019t");
}

TEST(SpokenPunctuationTest, AttachMarkSkipsTrailingBreaks)
{
    Tokens list = tokens("hello ¶ §");
    // The list is changed in place, and the mark lands before both breaks because they are not
    // words.
    SpokenPunctuation::attachMark(u"?", list);
    EXPECT_EQ(joined(list), "hello? ¶ §");
    EXPECT_EQ(SpokenPunctuation::lastWordKey(list), u"hello");
    Tokens none = tokens("¶");
    SpokenPunctuation::attachMark(u".", none);
    // With only breaks in the list the mark is lost and the list stays as it was. A caller that
    // must keep the spoken word has to test for a word first, which is what containsWordToken
    // answers.
    EXPECT_EQ(joined(none), "¶");
    EXPECT_FALSE(SpokenPunctuation::containsWordToken(none));
    EXPECT_EQ(SpokenPunctuation::lastWordKey(none), u"");
}

} // namespace
} // namespace sayloft
