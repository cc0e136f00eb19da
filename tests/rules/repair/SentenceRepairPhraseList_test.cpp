/*
 * Checks the test that decides whether a run of words is just a list of phrases, with no clause in
 * it. The first table covers the combined decision. The later tests take the special shapes one by
 * one: gerunds after a preposition, spoken clock times and domain names, proper names, and
 * three-word groups. Phrases of these shapes also appear in the first table, so a change to one
 * helper may show up there as well.
 */
#include "rules/repair/SentenceRepairPhraseList.h"

#include "text/Text.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

// The split is at spaces and tabs, so punctuation and capitals stay in the words: "a.m" is one
// word, and "Bank" can be told from "bank".
Words words(std::string_view utf8)
{
    return text::splitAtSpacesAndTabs(text::fromUtf8(utf8));
}

TEST(SentenceRepairPhraseListTest, PhraseLists)
{
    // An empty list counts as a phrase list. Small changes decide the rest: "at the office on
    // Monday" passes, but "for the meeting Friday" has no preposition before the day and fails.
    // "recently updated files" needs the article in front to pass.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"kitchen", true},
        {"maybe", false},
        {"of", true},
        {"at the office on Monday", true},
        {"the new budget and the Q3 numbers", true},
        {"we should call them", false},
        {"for the meeting", true},
        {"for the meeting Friday", false},
        {"two of the boxes", true},
        {"instead of the new plan", true},
        {"by five pm Pacific time", true},
        {"without ever really telling anyone", true},
        {"outside working hours", false},
        {"outside scheduled hours", true},
        {"in the Bank of America building", true},
        {"at my-site dot io", true},
        {"the scheduled meeting", true},
        {"recently updated files", false},
        {"the recently updated files", true},
        {"near Room 12", true},
    };
    for (const auto& [phrase, expected] : cases)
        EXPECT_EQ(isPhraseList(words(phrase)), expected) << phrase;
}

TEST(SentenceRepairPhraseListTest, GerundAfterPreposition)
{
    // The result is the zero-based index of the gerund, so the adverb in "without ever telling"
    // moves it from 1 to 2. Four adverbs in between are too many. "sing" ends in "ing" without
    // being a gerund, and "with" is not an accepted preposition here.
    EXPECT_EQ(gerundAfterPrepositionIndex(words("without ever telling")), 2u);
    EXPECT_EQ(gerundAfterPrepositionIndex(words("by calling")), 1u);
    EXPECT_EQ(gerundAfterPrepositionIndex(words("by just really simply always asking")), std::nullopt);
    EXPECT_EQ(gerundAfterPrepositionIndex(words("by sing")), std::nullopt);
    EXPECT_EQ(gerundAfterPrepositionIndex(words("by only")), std::nullopt);
    EXPECT_EQ(gerundAfterPrepositionIndex(words("with calling")), std::nullopt);
    EXPECT_EQ(gerundAfterPrepositionIndex(words("by")), std::nullopt);
}

TEST(SentenceRepairPhraseListTest, ClockTimesAndDomainNames)
{
    // The whole list has to be a time, so a trailing "today" fails although "five pm" is fine. The
    // hour may be a word or digits, but it needs an am or pm, and "thirteen" is out of range.
    EXPECT_TRUE(isSpokenClockTime(words("five pm time")));
    EXPECT_TRUE(isSpokenClockTime(words("9 am pacific time")));
    EXPECT_TRUE(isSpokenClockTime(words("three pm eastern standard time")));
    EXPECT_TRUE(isSpokenClockTime(words("9 a.m")));
    EXPECT_FALSE(isSpokenClockTime(words("five pm today")));
    EXPECT_FALSE(isSpokenClockTime(words("thirteen pm")));
    EXPECT_FALSE(isSpokenClockTime(words("9")));

    // A name must stand before "dot", and the ending after it must be more than a digit or a
    // single letter.
    EXPECT_TRUE(isSpokenDomainName(words("my-site dot io")));
    EXPECT_TRUE(isSpokenDomainName(words("www example dot com")));
    EXPECT_FALSE(isSpokenDomainName(words("version 2 dot 0")));
    EXPECT_FALSE(isSpokenDomainName(words("example dot c")));
    EXPECT_FALSE(isSpokenDomainName(words("dot com")));
}

TEST(SentenceRepairPhraseListTest, ProperNamesAndTriples)
{
    // Capitals alone are not enough: "New York" fails here, yet "New York office" passes as a
    // triple below. A linking "of" or a closing number makes the phrase a name.
    EXPECT_TRUE(isProperNamePhrase(words("Bank of America")));
    EXPECT_TRUE(isProperNamePhrase(words("Statue of Liberty")));
    EXPECT_TRUE(isProperNamePhrase(words("Room 12")));
    EXPECT_TRUE(isProperNamePhrase(words("Gate B 7")));
    EXPECT_FALSE(isProperNamePhrase(words("Anna sends flowers")));
    EXPECT_FALSE(isProperNamePhrase(words("John went Home")));
    EXPECT_FALSE(isProperNamePhrase(words("New York")));
    EXPECT_FALSE(isProperNamePhrase(words("bank of America")));

    // The middle word does not decide alone: "the running total" passes and "the running shoes"
    // does not.
    EXPECT_TRUE(isNameOrGerundTriple(words("New York office")));
    EXPECT_TRUE(isNameOrGerundTriple(words("the NASA launch")));
    EXPECT_TRUE(isNameOrGerundTriple(words("the running total")));
    EXPECT_FALSE(isNameOrGerundTriple(words("the running shoes")));
    EXPECT_FALSE(isNameOrGerundTriple(words("the old car")));
}

} // namespace
} // namespace sayloft::SentenceRepair
