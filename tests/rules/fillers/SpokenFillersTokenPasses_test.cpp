#include "rules/fillers/SpokenFillers.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/rules/fillers/SpokenFillersTestSupport.h"
#include "text/Text.h"

namespace sayloft {
namespace {

using testing::afterOnePass;
using testing::expectOnePass;

TEST(SpokenFillersTokenPass, LeadingFillersGiveTheirCapitalToTheNextWord)
{
    expectOnePass({
        {"Like, you know, we should go", "We should go"},
        {"Like, LIKE, you know, we go", "We go"},
        {"It works. Like, we ship it.", "It works. We ship it."},
        {"It works? You know, we ship it.", "It works? We ship it."},
        {"It works\u2026 Like, we ship it.", "It works\u2026 We ship it."},
        {"It works.\tLike, we ship it.", "It works.\tWe ship it."},
        {"It works.\nLike,  we ship it.", "It works.\nWe ship it."},
        {"It works. Like, \u00e9t\u00e9 came.", "It works. \u00c9t\u00e9 came."},
    });
}

TEST(SpokenFillersTokenPass, LeadingFillersThatStay)
{
    expectOnePass({
        // Written in lower case: after a finished sentence no rule takes it.
        {"It works. like, we ship it.", "It works. like, we ship it."},
        // Not at a sentence start: an interjected filler, without a new capital.
        {"It works, Like, we ship it.", "It works, we ship it."},
        // A self-correction follows.
        {"Like, no wait, I mean Tuesday", "Like, no wait, I mean Tuesday"},
        {"Like, I meant Tuesday", "Like, I meant Tuesday"},
        // Capitalising would change the number of characters.
        {"It works. Like, \u00dfo what.", "It works. Like, \u00dfo what."},
    });
    // The dictation continues a sentence already on screen.
    EXPECT_EQ(afterOnePass("Like, you know, we should go", false), "Like, you know, we should go");
    EXPECT_EQ(afterOnePass("Go. Like, we should go", false), "Go. We should go");
}

TEST(SpokenFillersTokenPass, LeadingFillerBeforeAWordThatKeepsItsCase)
{
    expectOnePass({
        {"It works. Like, iPhone sales grew", "It works. iPhone sales grew"},
        {"It works. Like, eBay sales grew", "It works. eBay sales grew"},
        {"It works. Like, example.com has it", "It works. example.com has it"},
        {"It works. Like, www.example.com/path is up", "It works. www.example.com/path is up"},
        {"It works. Like, \"we\" said it", "It works. \"we\" said it"},
        {"It works. Like, `npm` runs", "It works. `npm` runs"},
        {"It works. Like, 'quoted' text", "It works. 'quoted' text"},
    });
}

TEST(SpokenFillersTokenPass, TrailingFillers)
{
    expectOnePass({
        {"It was great, you know.", "It was great."},
        {"It was great, like!", "It was great!"},
        {"It was great, you know\u2026", "It was great\u2026"},
        {"It was GREAT, You Know.", "It was GREAT."},
        // After a function word the filler closes the clause and stays.
        {"That's what it's for, like.", "That's what it's for, like."},
        {"It was what it was, you know.", "It was what it was, you know."},
        // A match may start right where the previous one ended.
        {"It was great, you know.Great, like.", "It was great.Great."},
        // Not before a question mark.
        {"Is it, like?", "Is it, like?"},
    });
}

TEST(SpokenFillersTokenPass, OverlappingChangesWaitForTheNextPass)
{
    // The interjected and the trailing match both start at "word": the first planned wins.
    EXPECT_EQ(afterOnePass("I said word, like, you know."), "I said word, you know.");
    EXPECT_EQ(afterOnePass("I said word, you know."), "I said word.");
}

TEST(SpokenFillersTokenPass, TextWithoutFillersComesBackUnchanged)
{
    for (const std::string input : {"", "I like it.", "It looks like rain, you see.", "Hi,  like yes", "likely, yes"})
        EXPECT_EQ(afterOnePass(input), input);
}

TEST(SpokenFillersTokenPass, ProtectedSpansAreNeverCrossed)
{
    expectOnePass({
        {"He said \"the thing, like, is broken\" twice", "He said \"the thing, like, is broken\" twice"},
        {"See https://example.com/a, like, now", "See https://example.com/a, like, now"},
        {"Say the word um, like, twice", "Say the word um, like, twice"},
    });
}

TEST(SpokenFillersReplacements, AppliedInOrderWithOverlapsDropped)
{
    const std::u16string text = u"abcdefghij";
    using SpokenFillers::Replacement;
    EXPECT_EQ(SpokenFillers::applyReplacements(text, {}), text);
    EXPECT_EQ(SpokenFillers::applyReplacements(text,
                  {Replacement{{6, 2}, u"X"}, Replacement{{0, 2}, u"Y"}, Replacement{{1, 3}, u"Z"}}),
        u"YcdefXij");
    // At one location the first planned wins.
    EXPECT_EQ(SpokenFillers::applyReplacements(text, {Replacement{{2, 1}, u"1"}, Replacement{{2, 3}, u"2"}}),
        u"ab1defghij");
    // An empty replacement removes; a change that touches the previous one's end still applies.
    EXPECT_EQ(SpokenFillers::applyReplacements(text, {Replacement{{0, 3}, u""}, Replacement{{3, 1}, u"D"}}),
        u"Defghij");
}

} // namespace
} // namespace sayloft
