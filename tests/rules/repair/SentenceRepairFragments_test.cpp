/*
 * Fixes which word groups count as fragments that cannot stand as a sentence, for prepositional
 * phrases and for phrases opened by a focus adverb such as "especially". Both helpers take a start
 * index and a token list. The clause test works on bare words instead, and looks for signs that a
 * group holds a subject and verb or an object, which would make it more than a phrase.
 */
#include "rules/repair/SentenceRepairFragments.h"

#include "SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

using sayloft::testing::tokens;

TEST(SentenceRepairFragmentsTest, PrepositionalFragments)
{
    // Length counts: the eight words of "In the kitchen near the old brown door." pass, and
    // "today" as a ninth makes it false. A number after "About" or "Around" is an estimate and
    // fails, while "At 9 am." is a time and passes. The final period may be missing, but a
    // question mark, an inner comma or a ¶ rules the phrase out.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"In the kitchen.", true},
        {"In fact we should go.", false},
        {"For example.", false},
        {"About 5 minutes.", false},
        {"Around 10 people.", false},
        {"Around the house.", true},
        {"At 9 am.", true},
        {"To the house that burned.", false},
        {"With all the people we met in Paris last summer.", false},
        {"Inside.", false},
        {"In the kitchen near the old brown door.", true},
        {"In the kitchen near the old brown door today.", false},
        {"In the kitchen", true},
        {"In the kitchen, near the door.", false},
        {"At least they tried.", false},
        {"By telling you.", true},
        {"On Monday we left.", false},
        {"From Anna and Tom", true},
        {"In the kitchen?", false},
        {"In the kitchen… near the door.", false},
        {"In the ¶ kitchen.", false},
        {"In the kitchen new line garden.", false},
        {"In the new line kitchen.", true}, // after an article the words are a noun
    };
    for (const auto& [phrase, fragment] : cases)
        EXPECT_EQ(isPrepositionalFragment(0, tokens(phrase)), fragment) << phrase;
}

TEST(SentenceRepairFragmentsTest, FocusFragments)
{
    // A clause is accepted when a connector follows the adverb, as in "Especially when it rains."
    // Without one, "Mainly we need money." is a sentence of its own. The connector also needs
    // words after it, so "Especially when." fails.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Especially apples.", true},
        {"Especially when it rains.", true},
        {"Especially since we love them.", true},
        {"Mainly we need money.", false},
        {"Especially the red apples and the green pears from the farm.", false},
        {"Especially the red apples from the farm.", true},
        {"Especially when.", false},
        {"Especially.", false},
        {"Especially apples, pears.", false},
    };
    for (const auto& [phrase, fragment] : cases)
        EXPECT_EQ(isFocusFragment(0, tokens(phrase)), fragment) << phrase;
}

TEST(SentenceRepairFragmentsTest, ClauseSignals)
{
    // The vector parameter lets a braced list of literals build the word list, including the empty
    // one.
    const auto signal = [](std::vector<std::u16string> words) { return hasClauseSignal(words); };
    EXPECT_FALSE(signal({}));
    EXPECT_FALSE(signal({u"apples"}));
    EXPECT_FALSE(signal({u"the", u"apples"}));       // a determiner first is no signal
    EXPECT_TRUE(signal({u"apples", u"the", u"pears"})); // a determiner after a noun is
    // A preposition before the determiner removes the signal: "apples the pears" has one, "apples
    // of the farm" has none. Object pronouns follow the same pattern, as "call them" and "for
    // them" show.
    EXPECT_FALSE(signal({u"apples", u"of", u"the", u"farm"}));
    EXPECT_TRUE(signal({u"call", u"them"}));
    EXPECT_FALSE(signal({u"for", u"them"}));
    EXPECT_TRUE(signal({u"we", u"need"}));
    EXPECT_TRUE(signal({u"it's", u"fine"}));
    // "you" signals a clause after a noun and before a verb, but not when it stands alone.
    EXPECT_TRUE(signal({u"apples", u"you", u"like"}));
    EXPECT_FALSE(signal({u"you"}));
}

} // namespace
} // namespace sayloft::SentenceRepair
