/*
 * Runs the spoken ZIP code and phone number converters over whole sentences, then calls their
 * helpers directly. Two wrappers walk the input token by token and give the converter the tokens,
 * the position and the output so far, in which it looks for a cue. A row with nullptr marks an
 * input in which nothing may be converted. The last tests pin how far back a phone cue counts and
 * what form a finished number has.
 */
#include "rules/literals/SpokenZipPhone.h"

#include "SpokenLiteralTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using namespace DeterministicFormat;
using literaltest::LiteralCase;

std::string zipCode(std::string_view input)
{
    return literaltest::walked(
        [](const Tokens& t, std::size_t at, const Tokens& out) {
            // The cue "zip code" is two tokens, so only the last two output tokens are passed on:
            // in "my zip code is nine ..." they are "code is", and nothing is converted. With two
            // or fewer tokens all are passed, which keeps the iterator from going before begin().
            const Tokens context(out.size() > 2 ? out.end() - 2 : out.begin(), out.end());
            return convertSpokenZipCode(t, at, context);
        },
        input);
}

// Passes the whole output, unlike the ZIP wrapper, because a phone cue may stand several words
// before the digits, as in "call me at".
std::string phoneNumber(std::string_view input)
{
    return literaltest::walked(
        [](const Tokens& t, std::size_t at, const Tokens& out) { return convertSpokenPhoneNumber(t, at, out); }, input);
}

TEST(SpokenZipCode, FiveDigitsAfterTheCue)
{
    // Spoken digits stop counting at five, so in "nine oh two one oh five" the last word stays
    // text. Written groups must add up exactly: 902 and 10 give five digits, 902 and 1 only four,
    // and 902, 10 and 11 seven.
    const LiteralCase cases[] = {
        {"zip code nine oh two one oh", "zip code 90210"},
        {"zip code 9 0 2 1 0.", "zip code 90210."},
        {"zipcode nine oh two one oh five", "zipcode 90210 five"},
        {"Zip Code zero o one two three, thanks", "Zip Code 00123, thanks"},
        // Too few digits, a word between cue and digits, a written code, no cue.
        {"zip code nine oh two one", nullptr},
        {"zip code nine oh two one.", nullptr},
        {"my zip code is nine oh two one oh", nullptr},
        {"zip code 90210", nullptr},
        {"code nine oh two one oh", nullptr},
        {"zip nine oh two one oh", nullptr},
        {"zip code 12 0 2 1 0", nullptr},
        // Groups, as a recogniser that writes numbers gives them.
        {"zip code 902 10.", "zip code 90210."},
        {"zip code 9021 0 please", "zip code 90210 please"},
        {"zip code 902 10 11", nullptr},
        {"zip code 902 1", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zipCode(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(SpokenPhoneNumber, DigitsAfterAPhoneCue)
{
    // Ten digits are split 3-3-4; eleven are accepted only with a leading 1, which becomes "+1".
    // In the row with "the plan and", "call" is the seventh token before the digits and no longer
    // counts as a cue.
    const LiteralCase cases[] = {
        {"call me at five five five one two three four five six seven", "call me at 555-123-4567"},
        {"my number is 555 123 4567.", "my number is 555-123-4567."},
        {"area code five five five one two three four five six seven", "area code 555-123-4567"},
        {"phone plus one five five five one two three four five six seven", "phone +1-555-123-4567"},
        {"call plus five five five one two three four five six seven", "call +1-555-123-4567"},
        {"call five five five dash one two three dash four five six seven", "call 555-123-4567"},
        {"call +1 555 123 4567", "call +1-555-123-4567"},
        {"call one five five five one two three four five six seven", "call +1-555-123-4567"},
        {"call (555 123 4567) today", "call (555-123-4567) today"},
        {"phone oh one two three four five six seven eight nine then", "phone 012-345-6789 then"},
        // Wrong digit counts: eleven not starting with 1, seven, twelve.
        {"call two five five five one two three four five six seven", nullptr},
        {"call five five five one two one two", nullptr},
        {"call five five five one two three four five six seven eight nine", nullptr},
        // Written numbers, a ten-digit group, no cue, a cue after the number.
        {"call 555-123-4567", nullptr},
        {"call 5551234567", nullptr},
        {"five five five one two three four five six seven", nullptr},
        {"five five five one two three four five six seven call", nullptr},
        {"the number is five five five one two three four five six seven", nullptr},
        {"call me later about the plan and five five five one two three four five six seven", nullptr},
        {"call 99999999999999999999 five", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(phoneNumber(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(SpokenPhoneNumber, CueDoesNotReachAcrossABreak)
{
    Tokens tokens = literaltest::tokensOf("call x five five five one two three four five six seven");
    // The "x" only holds the place for the break, which now stands between the cue and the digits.
    tokens[1] = paragraphBreakToken;
    EXPECT_EQ(literaltest::walkWith(
                  [](const Tokens& t, std::size_t at, const Tokens& out) { return convertSpokenPhoneNumber(t, at, out); },
                  tokens),
        tokens);
}

TEST(SpokenPhoneNumber, PhoneContext)
{
    EXPECT_TRUE(hasPhoneContext(literaltest::tokensOf("please phone")));
    EXPECT_TRUE(hasPhoneContext(literaltest::tokensOf("the area code is")));
    EXPECT_TRUE(hasPhoneContext(literaltest::tokensOf("and my number is")));
    EXPECT_FALSE(hasPhoneContext(literaltest::tokensOf("code area")));
    EXPECT_FALSE(hasPhoneContext(literaltest::tokensOf("number my")));
    // The cue must be among the last six tokens: with "a" to "f" behind it "call" is the seventh
    // from the end, with "b" to "f" the sixth.
    EXPECT_FALSE(hasPhoneContext(literaltest::tokensOf("call a b c d e f")));
    EXPECT_TRUE(hasPhoneContext(literaltest::tokensOf("call b c d e f")));
    EXPECT_FALSE(hasPhoneContext({}));
}

TEST(SpokenPhoneNumber, WrittenNumberAndFormat)
{
    EXPECT_TRUE(isWrittenPhoneNumber(u"555-123-4567"));
    EXPECT_TRUE(isWrittenPhoneNumber(u"1-555-123-4567"));
    EXPECT_FALSE(isWrittenPhoneNumber(u"5551234567"));
    EXPECT_FALSE(isWrittenPhoneNumber(u"555-1234"));

    EXPECT_EQ(formatPhoneNumber({5, 5, 5, 1, 2, 3, 4, 5, 6, 7}, std::nullopt), u"555-123-4567");
    EXPECT_EQ(formatPhoneNumber({5, 5, 5, 1, 2, 3, 4, 5, 6, 7}, 1), u"+1-555-123-4567");
    EXPECT_FALSE(formatPhoneNumber({5, 5, 5, 1, 2, 3, 4, 5, 6}, std::nullopt));
    // Ten entries, but 12 is not a single digit.
    EXPECT_FALSE(formatPhoneNumber({5, 5, 5, 1, 2, 3, 4, 5, 6, 12}, std::nullopt));
}

} // namespace
} // namespace sayloft
