#include "text/DictationTextSafety.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <thread>

namespace sayloft::DictationTextSafety {
namespace {

struct SpanCase {
    std::u16string text;
    std::vector<std::u16string> expected;
};

TEST(ProtectedSpans, LiteralsAddressesAndMentions)
{
    const SpanCase cases[] = {
        {u"", {}},
        {u"plain words only", {}},
        // Backticks: closed, unclosed, and a longer run that closes only on the same run.
        {u"run `make test` now", {u"`make test`"}},
        {u"run `make test now", {u"`make test now"}},
        {u"a ``x ` y`` b", {u"``x ` y``"}},
        // Straight and curly quotes.
        {u"Don't say 'hello' to him", {u"'hello'"}},
        {u"‘It’s fine’ she said", {u"‘It’s fine’"}},
        {u"he said \"stop and never closed", {u"\"stop and never closed"}},
        {u"say “yes \\” sir” ok", {u"“yes \\” sir”"}},
        {u"it's John's", {}},
        {u"the 'rock'n roll", {u"'rock'n roll"}}, // a quote between letters does not close
        {u"a 'b'c d' e", {u"'b'c d'"}},
        // Addresses and hosts with a path.
        {u"see https://example.com/a?b=1. Then", {u"https://example.com/a?b=1."}},
        {u"mail jo.doe+x@mail.example.org today", {u"jo.doe+x@mail.example.org"}},
        {u"Open files.example/report, then call", {u"files.example/report,"}},
        {u"visit example.com today", {u"example.com"}},
        {u"version 3.5 and e.g. this", {}},
        {u"go to files.example now", {}},
        // Sentences that talk about words.
        {u"The words are um and uh. Next", {u"words are um and uh"}},
        {u"the word um stays", {u"word um"}},
        {u"the sound is uhm here", {u"sound is uhm"}},
        {u"the word umbrella", {}},
        // Touching spans merge.
        {u"say `a`'b' now", {u"`a`'b'"}},
        {u"\"a\" example.com", {u"\"a\"", u"example.com"}},
    };
    for (const SpanCase& c : cases)
        EXPECT_EQ(protectedSubstrings(c.text), c.expected) << text::toUtf8(c.text);
}

// The searches are skipped when their words or characters are absent; letter case and
// characters that fold into ASCII letters must still find them.
TEST(ProtectedSpans, QuickChecksKeepEveryCaseAndFold)
{
    const SpanCase cases[] = {
        {u"The WORDS ARE um and uh.", {u"WORDS ARE um and uh"}},
        {u"The to\u212Aens are fine.", {u"to\u212Aens are fine"}}, // Kelvin sign folds to k
        {u"The \u017Founds are odd.", {u"\u017Founds are odd"}},    // long s folds to s
        {u"Say the WORD UM now", {u"WORD UM"}},
        {u"the \u201Cword\u201D is \u2014 um", {u"\u201Cword\u201D"}},
        {u"See HTTP://Example.com/a now", {u"HTTP://Example.com/a"}},
        {u"mail ME@Example.COM today", {u"ME@Example.COM"}},
        {u"Visit EXAMPLE.COM today", {u"EXAMPLE.COM"}},
        {u"plain sentence with no signs at all", {}},
    };
    for (const SpanCase& c : cases)
        EXPECT_EQ(protectedSubstrings(c.text), c.expected) << text::toUtf8(c.text);
}

TEST(ProtectedSpans, RangesAreSortedMergedAndInUtf16Units)
{
    const std::u16string text = u"\U0001F600 `a` 'b' example.com";
    const TextRanges ranges = protectedRanges(text);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0], (TextRange{3, 3}));
    EXPECT_EQ(ranges[1], (TextRange{7, 3}));
    EXPECT_EQ(ranges[2], (TextRange{11, 11}));
    // Overlapping literal and token ranges come back as one span.
    EXPECT_EQ(protectedRanges(u"x \"a https://b.com c\" d"), (TextRanges{{2, 19}}));
}

TEST(ProtectedSpans, IntersectionNeedsASharedUnit)
{
    const TextRange span{5, 3};
    EXPECT_FALSE((TextRange{2, 3}).intersects(span)); // ends where the span begins
    EXPECT_FALSE((TextRange{8, 2}).intersects(span)); // begins where it ends
    EXPECT_TRUE((TextRange{2, 4}).intersects(span));  // one shared unit
    EXPECT_TRUE((TextRange{7, 1}).intersects(span));
    EXPECT_FALSE((TextRange{6, 0}).intersects(span)); // an empty range shares nothing
}

TEST(ProtectedSpans, ProtectedTokens)
{
    EXPECT_TRUE(isProtectedToken(u"files.example/report,"));
    EXPECT_TRUE(isProtectedToken(u"host.local:8080#top"));
    EXPECT_TRUE(isProtectedToken(u"example.com."));
    EXPECT_FALSE(isProtectedToken(u"3.5"));
    EXPECT_FALSE(isProtectedToken(u"a/b"));
    EXPECT_FALSE(isProtectedToken(u"e.g./x y"));
}

TEST(ProtectedSpans, MemoAnswersRepeatsAndFollowsNewTexts)
{
    const std::u16string first = u"say `one` now";
    const std::u16string second = u"say `two words` now";
    EXPECT_EQ(protectedRanges(first), protectedRanges(first));
    EXPECT_EQ(protectedRanges(second), (TextRanges{{4, 11}}));
    EXPECT_EQ(protectedRanges(first), (TextRanges{{4, 5}}));
    EXPECT_EQ(protectedRanges(first), computeProtectedRanges(first));
}

TEST(ProtectedSpans, MemoOfSeveralTextsNeverMixesThemUp)
{
    // Texts of equal length and shared prefixes, asked in orders that hit, refresh and evict the
    // memo's entries: each answer is that of its own text.
    const std::u16string texts[] = {
        u"say `aa` now", u"say `ab` now", u"say 'ac' now", u"say ac now", u"say `a` and `b`", u"",
        u"see https://x.io", u"say `aa` now.",
    };
    const int order[] = {0, 1, 0, 2, 3, 4, 0, 5, 6, 7, 1, 7, 6, 5, 4, 3, 2, 1, 0, 0, 7, 3, 3, 1};
    for (const int index : order) {
        const std::u16string& text = texts[index];
        EXPECT_EQ(protectedRanges(text), computeProtectedRanges(text)) << text::toUtf8(text);
    }
}

TEST(ProtectedSpans, HostileTextsStayBounded)
{
    // Long runs that once made the patterns quadratic, nested quotes, control characters.
    const std::u16string texts[] = {
        std::u16string(100000, u'a') + u"@",
        std::u16string(100000, u'a') + u"@b.cc",
        std::u16string(20000, u'“') + u"\\",
        std::u16string(20000, u'"') + u"\\",
        std::u16string(30000, u'`'),
        std::u16string(u"\0\x01\x1f", 3) + std::u16string(5000, u'\''),
        [] {
            std::u16string nested;
            for (int i = 0; i < 5000; ++i)
                nested += u"\"‘`'“";
            return nested;
        }(),
        std::u16string(1, char16_t(0xD800)) + u"`" + std::u16string(1, char16_t(0xDC00)),
    };
    for (const std::u16string& text : texts) {
        const TextRanges ranges = computeProtectedRanges(text);
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_LE(ranges[i].end(), text.size());
            if (i > 0) {
                EXPECT_GT(ranges[i].location, ranges[i - 1].end());
            }
        }
    }
}

TEST(ProtectedSpans, LongTextWithABackslashIsProtectedWhole)
{
    const std::u16string escaped = std::u16string(5000, u'x') + u" \\ y";
    EXPECT_EQ(computeProtectedRanges(escaped), (TextRanges{{0, escaped.size()}}));
    const std::u16string shortEscaped = u"a \\ `b` c";
    EXPECT_EQ(computeProtectedRanges(shortEscaped), (TextRanges{{4, 3}}));
}

TEST(ProtectedSpans, ConcurrentLookupsAgree)
{
    // Run under ThreadSanitizer: threads race on the memo with different texts.
    const std::u16string texts[] = {u"say `a` and example.com/x", u"the word um is \"quoted\"", u"nothing here"};
    std::vector<TextRanges> expected;
    for (const std::u16string& text : texts)
        expected.push_back(computeProtectedRanges(text));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const std::size_t which = static_cast<std::size_t>(t + i) % 3;
                EXPECT_EQ(protectedRanges(texts[which]), expected[which]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace
} // namespace sayloft::DictationTextSafety
