/*
 * Checks how a round figure after a vague quantity, as in "a few 100", becomes a scale word. The
 * text cases walk one converter over split tokens and compare the joined result. The converter
 * gets the output so far as well, because the quantity words are already there when it reaches the
 * figure. Direct calls then fix the shape of a match and the sizes of the word tables.
 */
#include "rules/literals/ScaleWords.h"

#include "SpokenLiteralTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using namespace DeterministicFormat;
using literaltest::LiteralCase;

std::string vagueScale(std::string_view input)
{
    return literaltest::walked(
        [](const Tokens& t, std::size_t at, const Tokens& out) { return convertVagueScale(t, at, out); }, input);
}

TEST(VagueScale, ScaleNumberAfterVagueQuantity)
{
    // "several 100,000." shows that a closing mark moves to the last word written. 10,000 stays in
    // digits beside 1,000 and 100,000, and a mark between quantity and figure, as in "a few, 100",
    // stops the match.
    const LiteralCase cases[] = {
        {"a few 100 people", "a few hundred people"},
        {"a couple of 1,000 dollars", "a couple of thousand dollars"},
        {"a couple 100 times", "a couple hundred times"},
        {"several 100,000.", "several hundred thousand."},
        {"a few 1000000 users", "a few million users"},
        {"A Few 100 people", "A Few hundred people"},
        {"several 1,000,000,000 stars", "several billion stars"},
        {"a few 100 dollars", "a few hundred dollars"}, // the plural is not a unit
        {"a few 100, maybe", "a few hundred, maybe"},
        {"1000s of fans", "thousands of fans"},
        {"100s of them", "hundreds of them"},
        {"100,000s of rows", "hundred thousands of rows"},
        {"1,000,000s Of", "millions Of"},
        // Amounts, other quantifiers, other numbers, punctuation.
        {"100s, of", nullptr},
        {"100s of", "hundreds of"},
        {"250s of", nullptr},
        {"a few 100 dollar bills", nullptr},
        {"a few 1,000 page books", nullptr},
        {"a few of 100", nullptr},
        {"several of 100", nullptr},
        {"many 100 people", nullptr},
        {"a few 250 people", nullptr},
        {"a few 10,000 people", nullptr},
        {"a few 100%", nullptr},
        {"a few 100- people", nullptr},
        {"a few 100’ tall", nullptr},
        {"a few, 100 people", nullptr},
        {"a couple, of 100 people", nullptr},
        {"a few (100 people", nullptr},
        {"100 people", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vagueScale(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(VagueScale, TwoScaleWordsAreTwoTokens)
{
    // The quantity is set up by hand as earlier output, and the token list starts at the figure
    // itself.
    const Tokens output{u"a", u"few"};
    auto match = convertVagueScale(literaltest::tokensOf("100,000."), 0, output);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->tokens, (Tokens{u"hundred", u"thousand."}));
    // One source token went in although two came out; the walk moves on by this count, not by the
    // tokens written.
    EXPECT_EQ(match->consumed, 1u);
}

TEST(VagueScale, Tables)
{
    // Exact sizes, so adding or dropping a table entry means changing these numbers too.
    EXPECT_EQ(scaleWords().size(), 11u);
    EXPECT_EQ(countUnits().size(), 40u);
    EXPECT_FALSE(countUnits().contains(u"dollars"));
}

} // namespace
} // namespace sayloft
