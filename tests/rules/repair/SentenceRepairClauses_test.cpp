/*
 * Fixes how sentences that open with a condition are judged: whether the main clause is already
 * there, whether a command follows a clause, and whether a "that" opens a relative clause. The
 * first two tests hand a token list and a start index straight to the helper. The last two first
 * turn the tokens into normalized words, because those helpers work on words. The tests share no
 * state, so they can run in any order.
 */
#include "rules/repair/SentenceRepairClauses.h"

#include "SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

using sayloft::testing::tokens;

TEST(SentenceRepairClausesTest, CompleteConditionalSentences)
{
    // A comma alone does not make the sentence complete: "If you can, call." fails where "If you
    // can, call me back today." passes. A ¶ token cuts the sentence, so "we fix it" after it does
    // not count as the main clause.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"If you can, call me back today.", true},
        {"If you can, call.", false},
        {"If they ask about it?", true},
        {"If it rains we will stay in.", true},
        {"When the meeting ends the room is free.", true},
        {"If the printer jammed call the help desk.", true},
        {"If you can't make it send me a note.", true},
        {"If you get a chance.", false},
        {"Whenever you have time.", false},
        {"If that's okay with you.", false},
        {"If the file that we need is ready.", false},
        {"If so.", false},
        {"When Maria can't come we wait.", true},
        {"If we're late.", false},
        {"If the bus is late we'll walk.", true},
        {"If it breaks ¶ we fix it.", false},
    };
    for (const auto& [sentence, complete] : cases)
        EXPECT_EQ(isCompleteConditionalSentence(0, tokens(sentence)), complete) << sentence;
}

TEST(SentenceRepairClausesTest, MainClauseNeedsAConditionOpenerAndFourTokens)
{
    // The first argument is the index of the condition opener, so 2 points at "if" in "Okay so if
    // it rains". "If it rains we stay in." has six tokens, which puts -1 and 9 outside the list;
    // both must give false instead of reading past its ends.
    EXPECT_FALSE(hasMainClauseAfterCondition(0, tokens("If so.")));
    EXPECT_FALSE(hasMainClauseAfterCondition(0, tokens("Because it rains we stay in.")));
    EXPECT_TRUE(hasMainClauseAfterCondition(2, tokens("Okay so if it rains we stay in.")));
    EXPECT_FALSE(hasMainClauseAfterCondition(-1, tokens("If it rains we stay in.")));
    EXPECT_FALSE(hasMainClauseAfterCondition(9, tokens("If it rains we stay in.")));
    EXPECT_FALSE(isCompleteConditionalSentence(0, tokens("If")));
    EXPECT_FALSE(isCompleteConditionalSentence(0, {}));
}

TEST(SentenceRepairClausesTest, CommandAfterClause)
{
    // keys and raw have the same length and order, so one index reaches both the normalized word
    // and its original spelling. The capitalised "Call" case below relies on that spelling.
    const auto body = [](std::string_view text) {
        const Tokens list = tokens(text);
        Words keys;
        for (const std::u16string& token : list)
            keys.push_back(normalizedWord(token));
        return std::pair{keys, Words(list.begin(), list.end())};
    };
    // These texts leave out the opener and the final period: the first one below is the body of
    // "If the printer jammed call the help desk."
    const auto check = [&](std::string_view text) {
        const auto [keys, raw] = body(text);
        return hasImperativeAfterClause(keys, raw, clauseLinkWords(), reportVerbWords());
    };
    EXPECT_TRUE(check("the printer jammed call the help desk"));
    EXPECT_TRUE(check("the test works send it over"));
    EXPECT_FALSE(check("the printer jammed Call the help desk")); // a capitalised word is a name
    EXPECT_FALSE(check("printer jammed call"));                   // fewer than four words
    EXPECT_FALSE(check("you get a chance to call me"));           // "to call"
    EXPECT_FALSE(check("we have the next call today"));           // "the next call" is a noun
    EXPECT_FALSE(check("the boss lets the driver send it"));      // the complement of "let"
    EXPECT_FALSE(check("the office opens and call us"));          // "and" before the command
}

TEST(SentenceRepairClausesTest, RelativeThat)
{
    const auto keys = [](std::string_view text) {
        Words result;
        for (const std::u16string& token : tokens(text))
            result.push_back(normalizedWord(token));
        return result;
    };
    // The index counts from zero and must land on "that". In "the file that we need" it is 2, with
    // a determiner and a noun before it; "the that" lacks the noun, and "says", "know" and "is"
    // are verbs.
    EXPECT_TRUE(isRelativeThat(2, keys("the file that we need")));
    EXPECT_TRUE(isRelativeThat(3, keys("the new reports that came")));
    EXPECT_FALSE(isRelativeThat(3, keys("the manager says that")));
    EXPECT_FALSE(isRelativeThat(1, keys("the that")));
    EXPECT_FALSE(isRelativeThat(0, keys("that")));
    EXPECT_FALSE(isRelativeThat(2, keys("we know that")));
    EXPECT_FALSE(isRelativeThat(3, keys("the team is that")));
}

} // namespace
} // namespace sayloft::SentenceRepair
