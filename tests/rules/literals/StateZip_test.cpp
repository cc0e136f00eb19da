/*
 * Checks that a state name or abbreviation followed by a ZIP code becomes the capital abbreviation
 * and the code. The converter gets only the tokens and a position, not the earlier output, and
 * returns the replacement tokens with the number of input tokens they stand for. Sentence tables
 * test the whole walk; other tests look at a single match, the ZIP token reader and the state
 * tables.
 */
#include "rules/literals/StateZip.h"

#include "SpokenLiteralTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using namespace DeterministicFormat;
using literaltest::LiteralCase;

std::string stateAndZip(std::string_view input)
{
    return literaltest::walked([](const Tokens& t, std::size_t at, const Tokens&) { return convertStateAndZip(t, at); }, input);
}

TEST(StateAndZip, StateNameAndZipCode)
{
    // Commas between state and code are dropped, but a period there blocks the match. "call me,
    // 90210" shows that an ordinary word equal to an abbreviation is taken as a state too. "CA
    // 90210" already has the final form and gives no match.
    const LiteralCase cases[] = {
        {"california 90210", "CA 90210"},
        {"Springfield, Illinois, 62701.", "Springfield, IL 62701"},
        {"new york , 10001-1234", "NY 10001-1234"},
        {"district of columbia 20001", "DC 20001"},
        {"west virginia 24701", "WV 24701"},
        {"ca, 90210", "CA 90210"},
        {"call me, 90210", "call ME 90210"},
        {"Texas,, 73301 ok", "TX 73301 ok"},
        {"CA 90210", nullptr},
        {"CA. 90210", nullptr},
        {"california. 90210", nullptr},
        {"california 9021", nullptr},
        {"california 90210-12", nullptr},
        {"california 123456", nullptr},
        {"california", nullptr},
        {"california ,", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stateAndZip(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(StateAndZip, TwoTokensAbbreviationAndCode)
{
    auto match = convertStateAndZip(literaltest::tokensOf("west virginia , 24701 is"), 0);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->tokens, (Tokens{u"WV", u"24701"}));
    // "west", "virginia", the lone comma and the code: four tokens are replaced by two.
    EXPECT_EQ(match->consumed, 4u);
}

// A sentence mark on the ZIP code survives when the text goes on; at the very end the code
// ends the text with nothing after it.
TEST(StateAndZip, ClosingMarksOfTheCodeWhenTextFollows)
{
    const LiteralCase cases[] = {
        {"in Austin, Texas 73301. Then we left", "in Austin, TX 73301. Then we left"},
        {"is it california 90210? yes", "is it CA 90210? yes"},
        {"(Springfield, Illinois 62701) and more", "(Springfield, IL 62701) and more"},
        {"ohio 43004, and more", "OH 43004 and more"},
        {"ohio 43004.", "OH 43004"},
        {"ohio 43004?", "OH 43004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stateAndZip(c.input), literaltest::expectedOf(c)) << c.input;

    Tokens tokens = literaltest::tokensOf("ohio 43004. x");
    // Puts a line break in place of "x"; the code's period is then dropped just as at the end of
    // the text.
    tokens[2] = lineBreakToken;
    EXPECT_EQ(convertStateAndZip(tokens, 0)->tokens, (Tokens{u"OH", u"43004"}));
}

TEST(StateAndZip, ZipCodeToken)
{
    // Outer punctuation is stripped before the digits are checked as five, or five and four.
    EXPECT_EQ(zipCodeToken(u"90210."), u"90210");
    EXPECT_EQ(zipCodeToken(u"(90210-1234)"), u"90210-1234");
    EXPECT_FALSE(zipCodeToken(u"9021"));
    EXPECT_FALSE(zipCodeToken(u"90210-123"));
    EXPECT_FALSE(zipCodeToken(u"90210-1234-5"));
    EXPECT_FALSE(zipCodeToken(u"9o210"));
}

TEST(StateAndZip, Tables)
{
    // Fifty states and the District of Columbia.
    EXPECT_EQ(usStates().size(), 51u);
    EXPECT_EQ(usStateAbbreviations().size(), 51u);
    // The abbreviation table is keyed in lower case, hence the conversion before the lookup.
    for (const auto& [name, abbreviation] : usStates())
        EXPECT_TRUE(usStateAbbreviations().contains(text::lowercased(abbreviation))) << text::toUtf8(abbreviation);
}

} // namespace
} // namespace sayloft
