// Numbers in written form: what becomes digits, what stays words, the merged tokens' timings, and
// the month capitals of "march" and "may" in the composed text.
#include "speech/ProperNounList.h"
#include "speech/SpokenAddressSpans.h"
#include "speech/WrittenForm.h"
#include "speech/WrittenNumbers.h"
#include "rules/literals/SpokenLiterals.h"
#include "rules/literals/SpokenTimes.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sayloft {
namespace {

// Each word 10 frames long, one after the other.
std::vector<WordSegment> wordsOf(const std::string& text)
{
    std::vector<WordSegment> words;
    std::istringstream in(text);
    int frame = 0;
    for (std::string word; in >> word; frame += 10)
        words.push_back({ word, frame, frame + 9 });
    return words;
}

std::string numbersOf(const std::string& text)
{
    const auto words = wordsOf(text);
    std::vector<std::string_view> views;
    for (const auto& w : words)
        views.emplace_back(w.word);
    const auto out = WrittenForm::writtenNumbers(words, WrittenForm::spokenAddressWords(views));
    std::string joined;
    for (const auto& token : out.tokens)
        joined += (joined.empty() ? "" : " ") + token.word;
    return joined;
}

struct NumberCase {
    const char* spoken;
    const char* written;
};

void expectNumbers(const std::vector<NumberCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(numbersOf(c.spoken), c.written) << c.spoken;
}

TEST(WrittenNumbersTest, CountsOfTenAndAboveAmountsAndMeasuresBecomeDigits)
{
    expectNumbers({
        { "we need thirty chairs", "we need 30 chairs" },
        { "about two thousand people came", "about 2,000 people came" },
        { "the invoice total came to one thousand two hundred forty dollars and fifty cents",
          "the invoice total came to 1,240 dollars and 50 cents" },
        { "twelve hundred forty dollars and fifty cents", "1,240 dollars and 50 cents" },
        { "two hundred and five pages", "205 pages" },
        { "the new budget is twenty eight thousand five hundred dollars for the next six months",
          "the new budget is 28,500 dollars for the next 6 months" },
        { "a hundred people", "100 people" },
        { "sales grew by fifteen percent", "sales grew by 15%" },
        { "three point five cups of flour", "3.5 cups of flour" },
        { "zero point two five", "0.25" },
        { "in five minutes", "in 5 minutes" },
        { "twenty one guests", "21 guests" },
        { "two million dollars", "2 million dollars" },
    });
}

TEST(WrittenNumbersTest, TimesDatesYearsAndOrdinals)
{
    expectNumbers({
        { "let's meet at three thirty on tuesday the seventeenth", "let's meet at 3:30 on tuesday the 17th" },
        { "schedule it for friday august twenty first at ten forty five",
          "schedule it for friday august 21st at 10:45" },
        { "call me after nine a m", "call me after 9 a.m." },
        { "the store opens at eight a.m. on saturday", "the store opens at 8 a.m. on saturday" },
        { "by five p m", "by 5 p.m." },
        { "at seven oh five", "at 7:05" },
        { "the flight lands ten forty five tonight", "the flight lands 10:45 tonight" },
        { "friday august twenty first and ten forty five", "friday august 21st and 10:45" },
        { "call me at seven o'clock", "call me at 7 o'clock" },
        { "she turns twelve on june third", "she turns 12 on june 3rd" },
        { "on june three", "on june 3" },
        { "tuesday the third", "tuesday the 3rd" },
        { "the third of march", "the 3rd of march" },
        { "we moved here in twenty nineteen", "we moved here in 2019" },
        { "twenty twenty six will be busy", "2026 will be busy" },
        { "since nineteen ninety", "since 1990" },
        { "back in two thousand nine", "back in 2009" },
        { "the twenty first century", "the 21st century" },
        { "for the tenth time", "for the 10th time" },
    });
}

TEST(WrittenNumbersTest, DigitsReadOneByOneAreGrouped)
{
    expectNumbers({
        { "my number is five five five zero one four two", "my number is 555 0142" },
        { "call five five five one two three four five six seven", "call 555 123 4567" },
        { "call one eight hundred", "call one eight hundred" }, // no single number: as spoken
        { "my zip code is nine oh two one oh", "my zip code is 90210" },
        { "zip code nine oh two one oh", "zip code 90210" },
        { "room four one two", "room 412" },
        // Without a cue, a short run is a count, not a code.
        { "one two three go", "one two three go" },
    });
}

TEST(WrittenNumbersTest, WhatStaysWords)
{
    expectNumbers({
        { "one of them said no", "one of them said no" },
        { "a couple of ideas for the first chapter", "a couple of ideas for the first chapter" },
        { "the one i like", "the one i like" },
        { "we need five no six chairs", "we need five no six chairs" },
        { "number one review the budget number two hire a designer number ten ship it",
          "number one review the budget number two hire a designer number ten ship it" },
        { "one day we will go", "one day we will go" },
        { "wait one second", "wait one second" },
        // Number words that make no single number are left as spoken.
        { "five six seven", "five six seven" },
        { "ten forty five", "ten forty five" },
        { "three thirty", "three thirty" },
        // A spoken address is the formatter's to write.
        { "write to sam two at example dot com", "write to sam two at example dot com" },
        { "hundreds of fans", "hundreds of fans" },
    });
}

// The formatter's literal and time rules on the written numbers: what they convert from the spoken
// words they must convert to the same text from the digits.
std::string literalsOf(const std::string& text)
{
    Tokens tokens;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        tokens.push_back(text::fromUtf8(word));
    // Lower case: a month's capital is the written form's to give ("January 5th").
    return text::toUtf8(text::lowercased(text::join(formatSpokenTimes(DeterministicFormat::convertSpokenLiterals(tokens)), u" ")));
}

TEST(WrittenNumbersTest, TheLiteralRulesGiveWhatTheyGaveOnTheWords)
{
    const char* const sentences[] = {
        "call me at five five five one two three four five six seven",
        "phone one five five five one two three four five six seven today",
        "the zip code nine oh two one oh is mine",
        "write to sam underscore lee at example dot com",
        "meet at five thirty on friday",
        "see you at seven oh five",
        "at ten fifteen we start",
        "the deadline is january fifth",
        "it is due the fifth of january",
    };
    for (const char* sentence : sentences) {
        const auto onWords = literalsOf(sentence);
        ASSERT_NE(onWords, sentence) << "the rules convert nothing here: " << sentence;
        EXPECT_EQ(literalsOf(numbersOf(sentence)), onWords) << sentence;
    }
}

TEST(WrittenNumbersTest, AMergedTokenSpansItsWordsAndKeepsTheirProtection)
{
    auto words = wordsOf("pay twelve hundred forty dollars to bob at example dot com");
    std::vector<std::string_view> views;
    for (const auto& w : words)
        views.emplace_back(w.word);
    const auto out = WrittenForm::writtenNumbers(words, WrittenForm::spokenAddressWords(views));
    ASSERT_EQ(out.tokens.size(), 9u);
    EXPECT_EQ(out.tokens[1], (WordSegment{ "1,240", 10, 39 }));
    EXPECT_EQ(out.tokens[2], words[4]);
    ASSERT_EQ(out.protectedTokens.size(), out.tokens.size());
    EXPECT_FALSE(out.protectedTokens[1]);
    EXPECT_TRUE(out.protectedTokens[4]); // "bob"
    EXPECT_TRUE(out.protectedTokens[8]); // "com"
}

TEST(WrittenNumbersTest, MarchAndMayAreMonthsOnlyInADate)
{
    const ProperNounList names = ProperNounList::fromText("May\nmay\nMarch\nmarch\n");
    const NumberCase cases[] = {
        { "we need thirty chairs for the event in march", "We need 30 chairs for the event in March." },
        { "it starts march third", "It starts March 3rd." },
        { "the deadline is may twenty first", "The deadline is May 21st." },
        { "we open in may", "We open in May." },
        { "it may rain", "It may rain." },
        { "we march to the hall", "We march to the hall." },
        { "they may march in may", "They may march in May." },
        { "call me after nine a m", "Call me after 9 a.m." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrittenForm::compose(wordsOf(c.spoken), names), c.written) << c.spoken;
}

} // namespace
} // namespace sayloft
