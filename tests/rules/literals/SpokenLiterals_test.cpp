/*
 * Runs the full chain of literal converters on whole texts, where the tests of single converters
 * cannot show how they affect each other. The cases cover mixed literals in one sentence, quoted
 * spans, line and paragraph breaks, and text that has already been through the clock-time pass. A
 * token used by one match is skipped by the walk, so leftovers must not start another. The last
 * tests check the shared helpers for punctuation, digits and closing marks.
 */
#include "rules/literals/SpokenLiterals.h"
#include "rules/literals/SpokenTimes.h"

#include "SpokenLiteralTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace sayloft {
namespace {

using namespace DeterministicFormat;
using literaltest::LiteralCase;

std::string literals(std::string_view input)
{
    return literaltest::shown(convertSpokenLiterals(literaltest::tokensOf(input)));
}

TEST(SpokenLiterals, ConvertersInTheirOrder)
{
    // A ZIP code takes exactly five digits: nine, oh, two, one, oh gives 90210 and the sixth word
    // stays. Four digits are too few, so that text is unchanged. The state name becomes its
    // two-letter code, and both the comma after it and the final full stop are dropped.
    const LiteralCase cases[] = {
        {"email sam underscore lee at example dot com or call five five five one two three four five six seven by june fifth",
            "email sam_lee@example.com or call 555-123-4567 by June 5th"},
        {"due on 2024 dash 5 dash 10 and the fifth of may", "due on 2024-05-10 and May 5th"},
        {"I was born 0514 1990 in Springfield, Illinois, 62701.", "I was born 05/14/1990 in Springfield, IL 62701"},
        {"zip code nine oh two one oh five", "zip code 90210 five"},
        {"zip code nine oh two one oh.", "zip code 90210."},
        {"my zip code is nine oh two one", nullptr},
        {"we expect a few 100 people and 1000s of fans", "we expect a few hundred people and thousands of fans"},
        {"we march first thing and you may first ask", nullptr},
        {"nothing to see here, really.", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(literals(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(SpokenLiterals, EmptyAndUnchangedArrays)
{
    EXPECT_EQ(convertSpokenLiterals({}), Tokens{});
    // Text without literals must come back token for token, with its punctuation.
    const Tokens plain = literaltest::tokensOf("Hello there, how are you?");
    EXPECT_EQ(convertSpokenLiterals(plain), plain);
}

// The first eight converters run inside protected spans; the scale words do not.
TEST(SpokenLiterals, ProtectedSpans)
{
    // The address is rewritten between the quotation marks, and the marks stay on the outer words.
    EXPECT_EQ(literals("she wrote \"mail sam at example dot com now\" today"),
        "she wrote \"mail sam@example.com now\" today");
    EXPECT_EQ(literals("she wrote \"a few 100 people\" today"), "she wrote \"a few 100 people\" today");
    EXPECT_EQ(literals("she wrote 'a few 100 people' today"), "she wrote 'a few 100 people' today");
    EXPECT_EQ(literals("she wrote `a few 1,000 rows`"), "she wrote `a few 1,000 rows`");
    // The span ends at the closing mark, so the same words after it convert again.
    EXPECT_EQ(literals("after the quote \"hi\" a few 100 people"), "after the quote \"hi\" a few hundred people");
}

TEST(SpokenLiterals, BreakTokensPassThroughAndBound)
{
    // Each x is a placeholder swapped for a break below. "call" is thereby cut off from the ten
    // digits, which stay words, while "a few 100" lies whole between two breaks and converts.
    Tokens tokens = literaltest::tokensOf("call x five five five one two three four five six seven x a few 100 x");
    tokens[1] = lineBreakToken;
    tokens[12] = paragraphBreakToken;
    tokens[16] = lineBreakToken;
    Tokens expected = tokens;
    // Index 15 is the figure 100, the one token expected to change.
    expected[15] = u"hundred";
    EXPECT_EQ(convertSpokenLiterals(tokens), expected);

    // With no words at all, the breaks must neither be merged nor dropped.
    const Tokens onlyBreaks{lineBreakToken, paragraphBreakToken};
    EXPECT_EQ(convertSpokenLiterals(onlyBreaks), onlyBreaks);
}

TEST(SpokenLiterals, ConsumedTokensAreNotReadAgain)
{
    // "five" after the ZIP code is not read as the start of a phone number.
    EXPECT_EQ(literals("call zip code nine oh two one oh five"), "call zip code 90210 five");
    // Fourteen digits are no phone number, and none is read from inside the run either.
    EXPECT_EQ(literals("call five five five one two three four five six seven 1234"),
        "call five five five one two three four five six seven 1234");
}

// The tidy pass writes clock times first and the literals on its result.
TEST(SpokenLiterals, AfterTheClockTimes)
{
    // The first case opens with "at five", which looks like the start of a clock time, yet the
    // time pass has to leave the words alone so that the ten digits can form a phone number.
    const LiteralCase cases[] = {
        {"call me at five five five one two three four five six seven", "call me at 555-123-4567"},
        {"meet at 530 on Monday or call me at five thirty pm about zip code nine oh two one oh",
            "meet at 5:30 on Monday or call me at 5:30 pm about zip code 90210"},
        {"due on may fifth at ten fifteen", "due on May 5th at 10:15"},
    };
    // The inner call runs first: the literals are given the tokens that the time pass returns.
    for (const auto& c : cases)
        EXPECT_EQ(literaltest::shown(convertSpokenLiterals(formatSpokenTimes(literaltest::tokensOf(c.input)))),
            literaltest::expectedOf(c))
            << c.input;
}

TEST(SpokenLiterals, TokenForms)
{
    EXPECT_EQ(leadingPunctuation(u"(2024"), u"(");
    EXPECT_EQ(leadingPunctuation(u"\"+1"), u"\"");
    // A token made of punctuation alone is returned whole from both ends, so code that strips both
    // must not subtract the two lengths from it.
    EXPECT_EQ(leadingPunctuation(u"..."), u"...");
    EXPECT_EQ(leadingPunctuation(u"word"), u"");
    EXPECT_EQ(trailingPunctuation(u"10)."), u").");
    EXPECT_EQ(trailingPunctuation(u"..."), u"...");
    // The apostrophe inside the word is not reached, as the scan stops at the last letter.
    EXPECT_EQ(trailingPunctuation(u"o'clock,"), u",");
    EXPECT_EQ(trailingPunctuation(u"a+"), u"+");
}

TEST(SpokenLiterals, DecimalValue)
{
    // Leading zeros are accepted and the value is still read in base ten.
    EXPECT_EQ(decimalValue(u"0042"), 42);
    // The largest 64-bit value is accepted and the next one up is refused, so the overflow check
    // must not be off by one.
    EXPECT_EQ(decimalValue(u"9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(decimalValue(u"9223372036854775808"));
    EXPECT_FALSE(decimalValue(u"99999999999999999999999"));
    EXPECT_FALSE(decimalValue(u""));
    EXPECT_FALSE(decimalValue(u"1a"));
    // Signs are not digits here, unlike in parseNumber, which accepts "-3".
    EXPECT_FALSE(decimalValue(u"-1"));
    EXPECT_FALSE(decimalValue(u"\u0661\u0662")); // Arabic-Indic digits are not ASCII
}

TEST(SpokenLiterals, SingleSpokenDigit)
{
    // Case and surrounding marks are ignored, and both "oh" and "o" mean zero.
    EXPECT_EQ(singleSpokenDigit(u"Oh,"), 0);
    EXPECT_EQ(singleSpokenDigit(u"o"), 0);
    EXPECT_EQ(singleSpokenDigit(u"nine."), 9);
    EXPECT_EQ(singleSpokenDigit(u"+1"), 1);
    // More than one digit is refused, as is a word for a number above nine.
    EXPECT_FALSE(singleSpokenDigit(u"12"));
    EXPECT_FALSE(singleSpokenDigit(u"ten"));
    EXPECT_FALSE(singleSpokenDigit(lineBreakToken));
    EXPECT_EQ(digitWords().size(), 12u);
}

TEST(SpokenLiterals, KeptClosingMarks)
{
    // The kept marks stop at the quotation mark: "com?!).\"" gives "?!).". A comma is not kept
    // either, which the last case shows.
    const Tokens tokens{u"a", u"com?!).\"", u"next"};
    EXPECT_EQ(keptClosingMarks(tokens, 1), u"?!).");
    EXPECT_EQ(keptClosingMarks(tokens, 2), u"");
    // A break after the token counts as the end of the text, so its full stop is not kept.
    const Tokens trailingBreak{u"com.", lineBreakToken};
    EXPECT_EQ(keptClosingMarks(trailingBreak, 0), u"");
    const Tokens comma{u"com,", u"next"};
    EXPECT_EQ(keptClosingMarks(comma, 0), u"");
}

} // namespace
} // namespace sayloft
