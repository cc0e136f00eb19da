/*
 * Checks how spoken numbers are recognised and read. One part turns digits or number words into a
 * 64-bit value or nothing; others reduce a unit to a comparable key and spot text that breaks off
 * inside a ratio. The last test compiles the shared pattern fragments and matches them against
 * whole texts.
 */
#include "rules/SpokenNumberWords.h"

#include <gtest/gtest.h>

#include "rules/SpokenCorrectionsRegex.h"

namespace sayloft {
namespace {

using SpokenCorrections::parseNumber;

struct NumberCase {
    std::u16string text;
    std::optional<int64_t> expected;
};

TEST(SpokenNumberWords, ParsesDigitsAndWords)
{
    // A multiplier applies to what was said before it: "twenty five hundred" is 25 * 100 = 2500,
    // and "five hundred thousand" is 5 * 100 * 1000. With nothing before it, as in "hundred
    // seven", there is no number. Signs and zero are read in digits but not in words. The smallest
    // value has its own row because its magnitude is one more than INT64_MAX, so it cannot be read
    // as a positive number and then negated.
    const NumberCase cases[] = {
        {u"1,200", 1200},
        {u"12,500", 12500},
        {u"12 500", std::nullopt},
        {u"-3", -3},
        {u"+7", 7},
        {u"-7", -7},
        {u"0", 0},
        {u"minus seven", std::nullopt},
        {u"twenty-five", 25},
        {u"ninety-nine", 99},
        {u"ninety nine", 99},
        {u"Ninety Nine", 99},
        {u"nine-ty", std::nullopt},
        {u"two hundred and five", 205},
        {u"one thousand two hundred", 1200},
        {u"three thousand", 3000},
        {u"two thousand and twenty", 2020},
        {u"five hundred thousand", 500000},
        {u"twenty five hundred", 2500},
        {u"seven hundred", 700},
        {u"hundred seven", std::nullopt},
        {u"hundred", std::nullopt},
        {u"thousand", std::nullopt},
        {u"a hundred", std::nullopt},
        {u"zero", std::nullopt},
        {u"and", std::nullopt},
        {u"twelve point five", std::nullopt},
        {u"1.5", std::nullopt},
        {u"", std::nullopt},
        {u" ", std::nullopt},
        {u",", std::nullopt},
        {u"+", std::nullopt},
        {u" 7", std::nullopt},
        {u"9223372036854775807", INT64_MAX},
        {u"-9223372036854775808", INT64_MIN},
        {u"9223372036854775808", std::nullopt},
        {u"\uFF17", std::nullopt}, // a full-width digit is no ASCII digit
    };
    for (const auto& c : cases) {
        // Narrowing each UTF-16 unit to a char is good enough for a label; the comparison below
        // uses the full text.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(parseNumber(c.text), c.expected);
    }
}

TEST(SpokenNumberWords, WordSumThatLeavesTheRangeGivesNothing)
{
    // Nine times 100 twelve times over is 9 * 10^24, far above INT64_MAX at about 9.2 * 10^18, so
    // the result must be nothing and not a wrapped number.
    std::u16string text = u"nine";
    for (int i = 0; i < 12; ++i)
        text += u" hundred";
    EXPECT_EQ(parseNumber(text), std::nullopt);

    std::u16string thousands = u"nine";
    for (int i = 0; i < 10; ++i)
        thousands += u" hundred thousand";
    EXPECT_EQ(parseNumber(thousands), std::nullopt);
}

TEST(SpokenNumberWords, UnitKeyFoldsPluralsOfTheLastWord)
{
    // The key comes from the last word, in lower case, and need not be a word itself: "minutes"
    // loses "es" and gives "minut", while "batteries" turns "ies" into "y". Very short words are
    // spared: "is" stays whole, and "ies" drops just its "s". Empty or blank text gives an empty
    // key.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"two cups", u"cup"},   {u"Boxes", u"box"},   {u"batteries", u"battery"},
        {u"minutes", u"minut"},  {u"miles", u"mil"},   {u"mile", u"mile"},
        {u"bus", u"bu"},         {u"is", u"is"},       {u"gas", u"ga"},
        {u"", u""},              {u"  \t ", u""},      {u"ies", u"ie"},
    };
    for (const auto& [phrase, key] : cases) {
        SCOPED_TRACE(std::string(phrase.begin(), phrase.end()));
        EXPECT_EQ(SpokenCorrections::unitKey(phrase), key);
    }
}

TEST(SpokenNumberWords, RatioLeadNeedsANumberBeforeTheJoiner)
{
    // The text is what stands before the next word, so its closing blank matters: "eight over "
    // leads into a ratio. A number already said after the joiner still counts, as in "seven out of
    // ten ", provided a blank follows it.
    const std::pair<std::u16string, bool> cases[] = {
        {u"I scored seven out of ", true},
        {u"three of ", true},
        {u"page 3 of ", true},
        {u"out of ", false},
        {u"seven out of ten ", true},
        {u"I have seven ", false},
        {u"eight over nine", false}, // no blank after the last number word
        {u"eight over ", true},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(SpokenCorrections::endsInRatioLead(text), expected);
    }
}

TEST(SpokenNumberWords, FragmentsCompileAndMatchWhatTheyName)
{
    // This pins the pattern's length in UTF-16 units, so an edit that changes the length fails
    // here until the figure is updated with it.
    EXPECT_EQ(SpokenCorrections::spokenNumberPattern().size(), 1780u);
    for (const auto* fragment :
         {&SpokenCorrections::spokenNumberPattern(), &SpokenCorrections::numberPattern(),
          &SpokenCorrections::contentWordPattern(), &SpokenCorrections::timeWordPattern(),
          &SpokenCorrections::clockPattern(), &SpokenCorrections::amountPattern()})
        EXPECT_NE(SpokenCorrections::regex(*fragment), nullptr);

    // The anchors make the search cover the whole text; without them "1.5" would be found through
    // its "1" alone.
    const std::u16string wholeNumber = u"^" + SpokenCorrections::numberPattern() + u"$";
    for (const std::u16string text :
         {u"seven", u"twenty-one", u"twenty one", u"Two Hundred and Five",
          u"three thousand four hundred", u"-1,250", u"999"})
        EXPECT_TRUE(SpokenCorrections::contains(wholeNumber, text));
    for (const std::u16string text : {u"twenty\tone", u"1.5", u"zero"})
        EXPECT_FALSE(SpokenCorrections::contains(wholeNumber, text));

    const std::u16string wholeWord = u"^" + SpokenCorrections::contentWordPattern() + u"$";
    for (const std::u16string text : {u"boxes", u"well-known", u"Zoë", u"nothing"})
        EXPECT_TRUE(SpokenCorrections::contains(wholeWord, text));
    // Digits, function words, number words in either case and both kinds of apostrophe keep a word
    // out, though a hyphen inside one, as in "well-known", does not.
    for (const std::u16string text : {u"the2", u"and", u"Seven", u"don't", u"we’ll", u"9am"})
        EXPECT_FALSE(SpokenCorrections::contains(wholeWord, text));
}

} // namespace
} // namespace sayloft
