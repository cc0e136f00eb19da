/*
 * Checks the shared word lists that the text rules look words up in. The closing phrases come as
 * one string to be placed in a pattern, where order decides which phrase wins; the others are sets
 * with lower-case keys, so a caller lower-cases a word before the lookup.
 */
#include "rules/fillers/SpokenFillerWords.h"
#include "text/SharedWordSets.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sayloft::DeterministicFormat {
namespace {

TEST(SharedWordSets, ClosingPhrasesAreOneAlternationLongestFirst)
{
    const std::u16string& phrases = closingPhrases();
    // 36 bars separate 37 phrases.
    EXPECT_EQ(std::count(phrases.begin(), phrases.end(), u'|'), 36);
    EXPECT_TRUE(phrases.starts_with(u"Thank you so much|"));
    EXPECT_TRUE(phrases.ends_with(u"|Warmly|Cordially"));
    // ICU takes the first alternative that fits, so "Thank you" placed earlier would win and leave
    // "so much" unmatched.
    EXPECT_LT(phrases.find(u"Thank you so much"), phrases.find(u"|Thank you|"));
}

TEST(SharedWordSets, AbbreviationsKeepTheirFullStop)
{
    EXPECT_TRUE(commonAbbreviations().contains(text::lowercased(u"MR.")));
    EXPECT_TRUE(commonAbbreviations().contains(text::lowercased(u"Mr.")));
    // The full stop is part of the key, so a token stripped of it is not found.
    EXPECT_FALSE(commonAbbreviations().contains(u"mr"));
    EXPECT_TRUE(extendedAbbreviations().contains(u"ph.d."));
    EXPECT_FALSE(extendedAbbreviations().contains(u"ph."));
    EXPECT_TRUE(titleAbbreviations().contains(u"messrs."));
    EXPECT_TRUE(nameParticles().contains(u"van"));
}

TEST(SharedWordSets, SizesMatchTheirLists)
{
    EXPECT_EQ(commonAbbreviations().size(), 10u);
    EXPECT_EQ(titleAbbreviations().size(), 22u);
    EXPECT_EQ(extendedAbbreviations().size(), 65u);
    EXPECT_EQ(nameParticles().size(), 12u);
    EXPECT_EQ(SpokenFillers::functionWords().size(), 114u);
    EXPECT_EQ(SpokenFillers::correctionCueWords().size(), 10u);
    // Beside the lookup, entries() gives the words in a fixed order, starting here with "mr.".
    EXPECT_EQ(titleAbbreviations().entries().front(), u"mr.");
}

} // namespace
} // namespace sayloft::DeterministicFormat
