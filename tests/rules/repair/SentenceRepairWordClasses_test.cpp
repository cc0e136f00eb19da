/*
 * Checks the word-level helpers that sentence-repair rules use: how a token becomes a lookup key,
 * the word sets those keys are looked up in, and the index helpers that find sentence starts,
 * count words and spot greetings. Tokens go in with their punctuation and capitals, and
 * normalizedWord strips these before a set is asked. Indexes outside the list are tried
 * throughout, because callers look at neighbours without checking bounds first.
 */
#include "rules/repair/SentenceRepairHelpers.h"
#include "rules/repair/SentenceRepairWordClasses.h"

#include "SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

using sayloft::testing::tokens;

TEST(SentenceRepairWordKeyTest, TrimsFoldsApostrophesAndLowers)
{
    // Marks are trimmed at the two ends only, so "a.m." keeps its inner period and becomes "a.m".
    // Curly apostrophes inside a word turn straight, and capitals are lowered beyond ASCII too.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"\u2018Hello,\u2019", u"hello"},
        {u"I\u2019ll", u"i'll"},
        {u"don\u2019t.", u"don't"},
        {u"a.m.", u"a.m"},
        {u"$20", u"20"},
        {u"-", u""},
        {u"...", u""},
        {u"\u00C9COLE!", u"\u00E9cole"},
        {u"STRASSE", u"strasse"},
    };
    for (const auto& [token, key] : cases)
        EXPECT_EQ(normalizedWord(token), key) << text::toUtf8(token);
    // A token of punctuation alone has an empty key, which must not count as a member of a word
    // set.
    EXPECT_FALSE(subjectPronounWords().contains(normalizedWord(u"-")));
}

TEST(SentenceRepairWordKeyTest, MissingTokensReadAsTheEmptyWord)
{
    // The list holds two tokens, so index 2 is already past the end and reads as empty, just like
    // a negative one.
    const Tokens list = tokens("Hello there.");
    EXPECT_EQ(keyAt(-1, list), u"");
    EXPECT_EQ(keyAt(2, list), u"");
    EXPECT_EQ(keyAt(1, list), u"there");
    EXPECT_EQ(tokenAt(-3, list), u"");
    EXPECT_FALSE(isBreakAt(5, list));
}

TEST(SentenceRepairWordClassesTest, SetsHaveTheirDeclaredSizes)
{
    // The counts pin the sets: adding or dropping a word means changing its number here as well.
    EXPECT_EQ(subordinatorWords().size(), 18u);
    EXPECT_EQ(leadingConnectorWords().size(), 14u);
    EXPECT_EQ(conditionOpenerWords().size(), 5u);
    EXPECT_EQ(auxiliaryVerbWords().size(), 20u);
    EXPECT_EQ(subjectPronounWords().size(), 10u);
    EXPECT_EQ(modalVerbWords().size(), 8u);
    EXPECT_EQ(modalAdverbWords().size(), 10u);
    EXPECT_EQ(imperativeVerbWords().size(), 44u);
    EXPECT_EQ(prepositionWords().size(), 39u);
    EXPECT_EQ(finiteClauseWords().size(), 51u);
    EXPECT_EQ(subjectLeadWords().size(), 12u);
    EXPECT_EQ(adjectiveWords().size(), 34u);
    EXPECT_EQ(pronounWords().size(), 16u);
    EXPECT_EQ(determinerWords().size(), 17u);
    EXPECT_EQ(quantifierLinkWords().size(), 18u);
    EXPECT_EQ(irregularPastWords().size(), 24u);
    EXPECT_EQ(abbreviationWords().size(), 13u);
}

TEST(SentenceRepairWordClassesTest, PastTenseVerb)
{
    struct Case {
        std::vector<std::u16string> words;
        std::ptrdiff_t index;
        bool past;
    };
    // An -ed or irregular form is not enough; the word before it decides. "we went" and "she paid"
    // pass, while "the booked room" and "at planned times" do not, nor does a verb with nothing
    // before it. The last two rows use indexes outside the list.
    const std::vector<Case> cases = {
        {{u"went", u"home"}, 0, false},
        {{u"we", u"went"}, 1, true},
        {{u"she", u"paid"}, 1, true},
        {{u"the", u"booked", u"room"}, 1, false},
        {{u"finally", u"arrived"}, 1, false},
        {{u"at", u"planned", u"times"}, 1, false},
        {{u"just", u"finished"}, 1, false},
        {{u"we", u"walk"}, 1, false},
        {{u"we", u"walked"}, 5, false},
        {{u"we", u"walked"}, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPastTenseVerb(c.index, c.words), c.past) << text::toUtf8(c.words.back());
}

TEST(SentenceRepairHelpersTest, SentenceStartAndWordCount)
{
    // The indexes run from "Hi" at 0 to "today" at 6, with the break at 4. A new sentence
    // therefore starts at 2 after "there." and at 5 after the break.
    const Tokens list = tokens("Hi there. We met ¶ again today");
    EXPECT_EQ(sentenceStartIndex(0, list), 0);
    EXPECT_EQ(sentenceStartIndex(3, list), 2); // "met" → "We"
    EXPECT_EQ(sentenceStartIndex(1, list), 0);
    EXPECT_EQ(sentenceStartIndex(6, list), 5); // after the break
    EXPECT_EQ(sentenceStartIndex(7, list), 5); // the index may equal the count
    // The count runs from the sentence start up to and including the index: at 3 it takes "We" and
    // "met", giving 2.
    EXPECT_EQ(sentenceWordCount(2, list), 1);
    EXPECT_EQ(sentenceWordCount(3, list), 2);
    EXPECT_EQ(sentenceWordCount(1, list), 2);
    EXPECT_EQ(sentenceWordCount(0, list), 1);
}

TEST(SentenceRepairHelpersTest, GreetingLead)
{
    struct Case {
        const char* text;
        Index end;
        bool greeting;
    };
    // The end is the last token of the lead, not one past it, so "Hey" alone ends at 0. "Good"
    // needs "morning" after it to count, and "thanks" is not a greeting.
    const std::vector<Case> cases = {
        {"Good morning team", 2, true},
        {"Good team", 1, false},
        {"Hi everyone, thanks for coming", 3, false},
        {"Hello, everyone", 1, true},
        {"Dear Sam", 1, true},
        {"Hey", 0, true},
        {"Thanks everyone", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isGreetingLead(0, c.end, tokens(c.text)), c.greeting) << c.text;
}

} // namespace
} // namespace sayloft::SentenceRepair
