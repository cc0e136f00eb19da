/*
 * Checks the number grammar used for spoken corrections, from both sides: functions that turn
 * digits or words into values, and pattern fragments that recognise the same forms in text.
 * parseNumber has to take the whole string, while the two read functions take a word list and a
 * start, and report how many words they used. The rest covers unit keys, ratio phrases such as
 * "seven out of", and whether the fragments compile.
 */
#include "rules/literals/SpokenNumberWords.h"

#include <gtest/gtest.h>

#include "rules/common/SpokenCorrectionsRegex.h"
#include "text/Text.h"

namespace sayloft {
namespace {

using SpokenCorrections::parseNumber;

// An empty expected value means that the text must be refused, which is different from a result of
// 0.
struct NumberCase {
    std::u16string text;
    std::optional<int64_t> expected;
};

TEST(SpokenNumberWords, ParsesDigitsAndWords)
{
    // Scale words multiply what stands before them: "five hundred thousand" is 5 x 100 x 1000, and
    // "twenty five hundred" is 25 x 100. Without a number in front they are refused, even after
    // "a". The word "zero" is refused although the digit 0 is accepted. A comma may group digits
    // but a blank may not, and leading blanks are not trimmed. Both ends of the 64-bit range are
    // included.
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
        // Narrowing each UTF-16 unit to a char is just for the failure message; the comparison
        // uses the original text.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(parseNumber(c.text), c.expected);
    }
}

TEST(SpokenNumberWords, WordSumThatLeavesTheRangeGivesNothing)
{
    // Nine multiplied by a hundred twelve times is 9 x 10^24, while the 64-bit limit is about 9.2
    // x 10^18. The parser must notice this and return nothing instead of a wrapped value.
    std::u16string text = u"nine";
    for (int i = 0; i < 12; ++i)
        text += u" hundred";
    EXPECT_EQ(parseNumber(text), std::nullopt);

    // Alternating the two scale words must end the same way, so a check on one of them is not
    // enough.
    std::u16string thousands = u"nine";
    for (int i = 0; i < 10; ++i)
        thousands += u" hundred thousand";
    EXPECT_EQ(parseNumber(thousands), std::nullopt);
}

TEST(SpokenNumberWords, UnitKeyFoldsPluralsOfTheLastWord)
{
    // The key is a stem to compare with, not a correct singular. Just the last word counts, in
    // lower case. "batteries" turns its ending into y, "boxes" loses "es", and "cups" loses "s".
    // Very short words are spared: "is" stays whole, and "ies" loses one letter instead of
    // becoming "y". Blank input gives an empty key.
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
    // The exact length of the pattern text, so any edit that changes it also has to change this
    // number.
    EXPECT_EQ(SpokenCorrections::spokenNumberPattern().size(), 1780u);
    // The functions return references to strings, which is why their addresses can be taken here.
    // A null result from regex would mean that a fragment did not compile.
    for (const auto* fragment :
         {&SpokenCorrections::spokenNumberPattern(), &SpokenCorrections::numberPattern(),
          &SpokenCorrections::contentWordPattern(), &SpokenCorrections::timeWordPattern(),
          &SpokenCorrections::clockPattern(), &SpokenCorrections::amountPattern()})
        EXPECT_NE(SpokenCorrections::regex(*fragment), nullptr);

    // The anchors make the pattern cover the whole text. Without them a match on part of it could
    // be enough, such as the 1 in "1.5".
    const std::u16string wholeNumber = u"^" + SpokenCorrections::numberPattern() + u"$";
    for (const std::u16string text :
         {u"seven", u"twenty-one", u"twenty one", u"Two Hundred and Five",
          u"three thousand four hundred", u"-1,250", u"999"})
        EXPECT_TRUE(SpokenCorrections::contains(wholeNumber, text));
    // A tab does not join two number words although a space does, and "zero" is refused just as in
    // parseNumber.
    for (const std::u16string text : {u"twenty\tone", u"1.5", u"zero"})
        EXPECT_FALSE(SpokenCorrections::contains(wholeNumber, text));

    const std::u16string wholeWord = u"^" + SpokenCorrections::contentWordPattern() + u"$";
    for (const std::u16string text : {u"boxes", u"well-known", u"Zoë", u"nothing"})
        EXPECT_TRUE(SpokenCorrections::contains(wholeWord, text));
    // Words with digits in them, number words, joining words and contractions are not content
    // words. Both the straight and the curly apostrophe are tried.
    for (const std::u16string text : {u"the2", u"and", u"Seven", u"don't", u"we’ll", u"9am"})
        EXPECT_FALSE(SpokenCorrections::contains(wholeWord, text));
}

// The longest well-formed number from a word, in words read; what follows is left alone.
TEST(SpokenNumberWords, ReadsTheLongestSpokenNumberFromAWord)
{
    // Each list is read twice from its first word, once as a cardinal and once as an ordinal, so a
    // case states both answers.
    struct Case {
        std::vector<std::u16string> words;
        std::optional<SpokenCorrections::SpokenNumberRead> cardinal;
        std::optional<SpokenCorrections::SpokenNumberRead> ordinal;
    };
    using Read = SpokenCorrections::SpokenNumberRead;
    // Read holds the value and the number of words used. "twelve hundred forty dollars" gives 12 x
    // 100 + 40 = 1240 from three words and leaves "dollars". "twenty first" is 20 from one word as
    // a cardinal but 21 from two as an ordinal. "a hundred" is 100 here although parseNumber
    // refuses it; a bare "hundred" is refused by both.
    const Case cases[] = {
        {{u"twelve", u"hundred", u"forty", u"dollars"}, Read{1240, 3}, std::nullopt},
        {{u"one", u"thousand", u"two", u"hundred", u"forty"}, Read{1240, 5}, std::nullopt},
        {{u"twenty", u"eight", u"thousand", u"five", u"hundred"}, Read{28500, 5}, std::nullopt},
        {{u"two", u"hundred", u"and", u"five"}, Read{205, 4}, std::nullopt},
        // "and" only where more of the number follows.
        {{u"two", u"hundred", u"and", u"then"}, Read{200, 2}, std::nullopt},
        {{u"fifty", u"and", u"five"}, Read{50, 1}, std::nullopt},
        {{u"a", u"hundred", u"people"}, Read{100, 2}, std::nullopt},
        {{u"a", u"few"}, std::nullopt, std::nullopt},
        // Two numbers side by side are two reads.
        {{u"five", u"five", u"five"}, Read{5, 1}, std::nullopt},
        {{u"twenty", u"twenty", u"six"}, Read{20, 1}, std::nullopt},
        {{u"forty-two"}, Read{42, 1}, std::nullopt},
        {{u"twenty", u"first"}, Read{20, 1}, Read{21, 2}},
        {{u"twenty-first"}, std::nullopt, Read{21, 1}},
        {{u"seventeenth"}, std::nullopt, Read{17, 1}},
        {{u"second", u"floor"}, std::nullopt, Read{2, 1}},
        {{u"hundred"}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpokenCorrections::readSpokenCardinal(c.words, 0), c.cardinal) << text::toUtf8(c.words[0]);
        EXPECT_EQ(SpokenCorrections::readSpokenOrdinal(c.words, 0), c.ordinal) << text::toUtf8(c.words[0]);
    }
    // A start just past the last word must give nothing and not read outside the list.
    EXPECT_EQ(SpokenCorrections::readSpokenCardinal({u"one"}, 1), std::nullopt);
}

} // namespace
} // namespace sayloft
