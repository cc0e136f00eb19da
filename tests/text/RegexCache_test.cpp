/*
 * Pins how regular expressions are compiled, cached and matched. A pattern text goes to the cache,
 * which answers with a pointer to one shared compiled pattern, or null when the text does not
 * compile; the tests hold that pointer without freeing it. The matching helpers take either the
 * pointer or the pattern text, always before the text to search. Ranges are a start and a length
 * in UTF-16 units.
 */
#include "text/RegexCache.h"
#include "text/RegexMatch.h"

#include <gtest/gtest.h>

#include <thread>

namespace sayloft {
namespace {

TEST(RegexCache, CompilesOnceAndHandsOutTheSamePattern)
{
    const icu::RegexPattern* first = DeterministicFormat::regex(u"(?i)\\bcache-test\\b");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DeterministicFormat::regex(u"(?i)\\bcache-test\\b"), first);
    // The key is the exact text, so one trailing space makes it a different pattern.
    EXPECT_NE(DeterministicFormat::regex(u"(?i)\\bcache-test\\b "), first);
}

TEST(RegexCache, PatternThatDoesNotCompileGivesNothingEachTime)
{
    EXPECT_EQ(DeterministicFormat::regex(u"(unclosed"), nullptr);
    EXPECT_EQ(DeterministicFormat::regex(u"(unclosed"), nullptr);
    // A failed compile counts as no match, even where pattern and text are identical, so callers
    // need no null check of their own.
    EXPECT_FALSE(regex::hasMatch(u"(unclosed", u"(unclosed"));
    EXPECT_TRUE(regex::allMatches(u"[", u"[").empty());
    EXPECT_EQ(regex::numberOfMatches(nullptr, u"text"), 0u);
}

TEST(RegexCache, CompiledWithoutFlags)
{
    // No multi-line mode: ^ and $ are the ends of the whole text.
    EXPECT_EQ(regex::numberOfMatches(u"^\\w+$", u"one\ntwo"), 0u);
    EXPECT_EQ(regex::numberOfMatches(u"(?m)^\\w+$", u"one\ntwo"), 2u);
    // No dot-all: . stops at a line feed.
    EXPECT_FALSE(regex::hasMatch(u"a.b", u"a\nb"));
}

TEST(RegexMatch, RangesAreUtf16UnitsAndGroupsMayBeAbsent)
{
    const std::u16string text = u"\U0001F600 ab cd";
    // The emoji takes units 0 and 1 and the space unit 2, so "ab" starts at 3 and "d" stands at 7.
    const auto matches = regex::allMatches(u"(a)?(b|d)", text);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].range(), (TextRange{3, 2}));
    EXPECT_EQ(matches[0].groupText(text, 1), u"a");
    EXPECT_EQ(matches[1].range(), (TextRange{7, 1}));
    // Group 1 took no part in this match. Its text reads as empty, so only group() tells absent
    // from empty; a number beyond the pattern's groups is absent too.
    EXPECT_FALSE(matches[1].group(1).has_value());
    EXPECT_EQ(matches[1].groupText(text, 1), u"");
    EXPECT_FALSE(matches[1].group(9).has_value());
}

TEST(RegexMatch, RegionAnchorsAtItsEdges)
{
    const std::u16string text = u"xab";
    // The region covers "ab", and ^ holds at its start although "x" stands before it. Below, {0,
    // 2} hides the "b" at unit 2, and a start beyond the text finds nothing.
    EXPECT_TRUE(regex::firstMatch(DeterministicFormat::regex(u"^a"), text, TextRange{1, 2}).has_value());
    EXPECT_FALSE(regex::firstMatch(DeterministicFormat::regex(u"^a"), text).has_value());
    EXPECT_FALSE(regex::firstMatch(DeterministicFormat::regex(u"b"), text, TextRange{0, 2}).has_value());
    EXPECT_FALSE(regex::firstMatch(DeterministicFormat::regex(u"a"), text, TextRange{9, 2}).has_value());
}

TEST(RegexMatch, CountingStopsOncePastTheLimit)
{
    const std::u16string text(500, u'a');
    // One more than the limit tells "over 80" from "exactly 80" without scanning the other
    // matches.
    EXPECT_EQ(regex::numberOfMatches(u"a", text, 80), 81u);
    EXPECT_EQ(regex::numberOfMatches(u"a", text), 500u);
}

TEST(RegexMatch, WholeMatch)
{
    EXPECT_TRUE(regex::matchesWhole(u"\\d+", u"123"));
    EXPECT_FALSE(regex::matchesWhole(u"\\d+", u"123a"));
}

TEST(RegexMatch, EscapedPatternMatchesItselfLiterally)
{
    // The second phrase holds \E, which would end a \Q...\E quotation early, so wrapping a phrase
    // in those marks alone is not enough.
    const std::u16string phrases[] = {u"a.b*c", u"x\\Ey", u"(1+1)=2?", u"$5 [net] {x} ^|#", u"naïve café", u"\\d"};
    for (const std::u16string& phrase : phrases) {
        const std::u16string pattern = regex::escapedPattern(phrase);
        EXPECT_TRUE(regex::matchesWhole(pattern, phrase));
    }
    EXPECT_FALSE(regex::hasMatch(regex::escapedPattern(u"a.b"), u"axb"));
}

TEST(RegexCache, SharedBetweenThreads)
{
    // Run under ThreadSanitizer: patterns are compiled under the lock and matched concurrently.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                // Only 13 different patterns occur, so the eight threads keep asking for the same
                // entries, both while they are new and once they are cached.
                const std::u16string pattern = u"(?i)shared" + std::u16string(1, char16_t(u'a' + i % 13)) + u"\\d+";
                const icu::RegexPattern* compiled = DeterministicFormat::regex(pattern);
                ASSERT_NE(compiled, nullptr);
                const std::u16string text = u"SHARED" + std::u16string(1, char16_t(u'a' + i % 13)) + u"42 and more";
                EXPECT_EQ(regex::numberOfMatches(compiled, text), 1u) << t;
            }
        });
    }
    // A std::thread destroyed while still joinable ends the program, so each is joined before the
    // vector goes.
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace
} // namespace sayloft
