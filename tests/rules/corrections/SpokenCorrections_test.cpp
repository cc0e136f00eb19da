/*
 * Checks that a spoken self-correction collapses to its later version, that protected, oversized
 * or cue-heavy text comes back as it was, and that the rule table keeps its order and patterns.
 * Whole-text cases go through `resolved`, which converts UTF-8 to UTF-16, applies the resolver and
 * converts back; an edit list is passed in where the number of recorded changes matters too.
 * Further tests call the resolver's helpers directly: the budgeted pass, the protected-span test,
 * and the context, sentence and phrase checks. The last group pins regexes, rule order and pattern
 * sizes, so a change to the rule table has to be repeated there.
 */
#include "rules/corrections/SpokenCorrections.h"

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "tests/rules/corrections/SpokenCorrectionsTestSupport.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"
#include "text/TokenTests.h"

namespace sayloft {
namespace {

using testing::CorrectionCase;
using testing::expectResolutions;
using testing::resolved;

TEST(SpokenCorrectionsResolver, RecordsOneEditPerChange)
{
    FormatEdits edits;
    EXPECT_EQ(resolved("Meet me Monday. No wait, meet me Tuesday.", true, &edits), "Meet me Tuesday.");
    // Fatal on purpose: the lines below index `edits[0]`, which must exist.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].rule, u"explicit-repeated-lead-correction");
    EXPECT_EQ(edits[0].before, u"Meet me Monday. No wait, meet me Tuesday.");
    EXPECT_EQ(edits[0].after, u"Meet me Tuesday.");
}

TEST(SpokenCorrectionsResolver, LeavesTextWithoutCueWordsAlone)
{
    FormatEdits edits;
    EXPECT_EQ(resolved("Meet me Monday then Tuesday.", true, &edits), "Meet me Monday then Tuesday.");
    EXPECT_EQ(resolved("", true, &edits), "");
    // One list served both calls, so this covers the empty input as well as the sentence without a
    // cue.
    EXPECT_TRUE(edits.empty());
}

// A text of exactly `characters` grapheme clusters that ends in a correction.
std::string paddedCorrection(std::size_t characters)
{
    // 41 ASCII characters. With the ". " put before it, 43 clusters are spoken for, so the loop
    // adds `characters` - 43 accented letters: 7957 for 8000. A request below 43 still yields 43.
    const std::string correction = "Meet me Monday. No wait, meet me Tuesday.";
    std::string text;
    // "é" as e + combining acute: two code units, one character.
    for (std::size_t i = 0; i + correction.size() + 2 < characters; ++i)
        text += "e\xCC\x81";
    return text + ". " + correction;
}

TEST(SpokenCorrectionsResolver, CountsTheLimitInCharacters)
{
    const std::string atLimit = paddedCorrection(8000);
    // The two assertions prove the premise: 8000 clusters but 15957 UTF-16 units (7957 × 2 + 43).
    // A limit counted in code units would reject this text, and the correction below would not be
    // made.
    ASSERT_EQ(text::graphemeCount(text::fromUtf8(atLimit)), 8000u);
    ASSERT_GT(text::fromUtf8(atLimit).size(), 8000u);
    FormatEdits edits;
    const std::string result = resolved(atLimit, true, &edits);
    // ". Meet me Tuesday." is 18 bytes, all ASCII, so cutting the UTF-8 string there cannot split
    // one of the accented letters.
    EXPECT_EQ(result.substr(result.size() - 18), ". Meet me Tuesday.");
    EXPECT_EQ(edits.size(), 1u);

    const std::string overLimit = paddedCorrection(8001);
    ASSERT_EQ(text::graphemeCount(text::fromUtf8(overLimit)), 8001u);
    // Emptied so that the last check sees only what the over-limit call recorded, not the edit
    // from the text at the limit.
    edits.clear();
    EXPECT_EQ(resolved(overLimit, true, &edits), overLimit);
    EXPECT_TRUE(edits.empty());
}

TEST(SpokenCorrectionsResolver, GivesUpOnMoreThanEightyCues)
{
    std::string filler;
    // Each "no" counts as one cue and the closing "No wait" as one more, so 79 fillers make
    // exactly 80, the highest count still resolved. The extra "Yes, no. " further down makes 81,
    // and then even the valid correction at the end stays.
    for (int i = 0; i < 79; ++i)
        filler += "Yes, no. ";
    const std::string eighty = filler + "Meet me Monday. No wait, meet me Tuesday.";
    EXPECT_EQ(resolved(eighty), filler + "Meet me Tuesday.");

    const std::string eightyOne = "Yes, no. " + eighty;
    FormatEdits edits;
    EXPECT_EQ(resolved(eightyOne, true, &edits), eightyOne);
    EXPECT_TRUE(edits.empty());
}

// A made correction also turns "four" into "4", so the spelled-out number in the expected text
// shows that the match was skipped as a whole and not partly rewritten.
TEST(SpokenCorrectionsResolver, SkipsMatchesThatShareAUnitWithProtectedText)
{
    expectResolutions({
        // Unprotected, the schedule correction is made.
        {"Plan on Tuesday at 3, no wait, Wednesday at four", "Plan on Wednesday at 4"},
        // An unclosed quote protects everything after it.
        {"Plan \"on Tuesday at 3, no wait, Wednesday at four", "Plan \"on Tuesday at 3, no wait, Wednesday at four"},
        {"Plan `on Tuesday at 3, no wait, Wednesday at four`", "Plan `on Tuesday at 3, no wait, Wednesday at four`"},
        // A web address that ends before the match does not protect it.
        {"See https://example.com/a Tuesday at 3, no wait, Wednesday at four",
            "See https://example.com/a Wednesday at 4"},
    });
}

TEST(SpokenCorrectionsResolver, FastSpanTestNeverMissesAProtectedSpan)
{
    // Every combination of these pieces: whenever the fast test says "none", there is none.
    const std::vector<std::string> pieces{"Meet me", " at 3,", " no wait,", " Let's go.", " it's", " 'quoted'",
        " \"q\"", " `code`", " www.example.com", " example.com/path", " mail a@b.co", " https://x.org",
        " the word um", " the words are um", " 2.5 cups", " 3:30 PM", " end.", " \u2018hi\u2019",
        " \u201Chi\u201D", " Sound", " names are Ann", " x.Y", " Dr. Who", " ok:", " a.io", " 3 p.m.", " forward"};
    int checked = 0;
    for (std::size_t a = 0; a < pieces.size(); ++a)
        for (std::size_t b = 0; b < pieces.size(); ++b)
            for (std::size_t c = 0; c < pieces.size(); c += 3) {
                // The third slot takes only every third piece, 9 of the 27, which keeps the run to
                // 27 × 27 × 9 = 6561 texts. A new piece therefore shifts which ones appear in that
                // slot.
                const std::u16string text = text::fromUtf8(pieces[a] + pieces[b] + pieces[c]);
                // The check runs one way only. The fast test may say "maybe" for a text without
                // protected spans, but a "none" has to agree with the full computation, or a
                // correction could be made inside protected text.
                if (!SpokenCorrections::mayHaveProtectedSpans(text)) {
                    ++checked;
                    EXPECT_TRUE(DictationTextSafety::computeProtectedRanges(text).empty()) << text::toUtf8(text);
                }
            }
    // Without this, a fast test that answered "maybe" to everything would pass the loops without a
    // single comparison.
    EXPECT_GT(checked, 0);
    // The fast test looks for a dot before two letters: every known top-level domain has them.
    for (const auto& domain : DeterministicFormat::topLevelDomains().entries()) {
        // Stops before `domain[1]` is read from an entry that is too short.
        ASSERT_GE(domain.size(), 2u);
        EXPECT_TRUE(text::isLetter(domain[0]) && text::isAlphanumeric(domain[1])) << text::toUtf8(domain);
    }
    EXPECT_TRUE(SpokenCorrections::mayHaveProtectedSpans(u"say \"hi\""));
    EXPECT_TRUE(SpokenCorrections::mayHaveProtectedSpans(u"go to example.com now"));
    // Dots that must not count as web addresses: "2.1" has a digit after the dot, and in "p.m." a
    // single letter follows before the next dot. The apostrophe in "Let's" on the next line must
    // not count as a quote either.
    EXPECT_FALSE(SpokenCorrections::mayHaveProtectedSpans(u"Use version 2.1 at 3:30 p.m. on Monday."));
    EXPECT_FALSE(SpokenCorrections::mayHaveProtectedSpans(u"Let's meet at 3, no wait, 4."));
}

TEST(SpokenCorrectionsResolver, SearchesOnAfterASkippedProtectedMatch)
{
    // The first correction lies inside a quote; the search goes on and resolves the second.
    EXPECT_EQ(resolved("Note 'Tuesday at 3, no wait, Wednesday at four' and Friday at 2, no wait, Saturday at 5"),
        "Note 'Tuesday at 3, no wait, Wednesday at four' and Saturday at 5");
}

TEST(SpokenCorrectionsResolver, ASpentBudgetEndsThePass)
{
    // Holds two corrections for two different rules, so the budget in the last argument decides
    // how far the pass gets: 3000 resolves both, 1 only the repeated lead, 0 none. Work done
    // before the budget runs out is kept, not rolled back.
    const std::u16string text = u"Meet me Monday. No wait, meet me Tuesday. Send it to Anna, sorry, Maria.";
    FormatEdits edits;
    EXPECT_EQ(SpokenCorrections::applyPass(text, true, edits, 3000), u"Meet me Tuesday. Send it to Maria.");
    EXPECT_EQ(edits.size(), 2u);
    // The first attempt finds and resolves the repeated lead; nothing is left for the name rule.
    edits.clear();
    EXPECT_EQ(SpokenCorrections::applyPass(text, true, edits, 1), u"Meet me Tuesday. Send it to Anna, sorry, Maria.");
    EXPECT_EQ(edits.size(), 1u);
    edits.clear();
    EXPECT_EQ(SpokenCorrections::applyPass(text, true, edits, 0), text);
    EXPECT_TRUE(edits.empty());
}

TEST(SpokenCorrectionsResolver, SurvivesCueDenseAndMalformedText)
{
    // Pieces that start many partial matches: cues, numbers, names, quotes that never close,
    // surrogate pairs and combining marks next to cue words.
    const std::vector<std::string> pieces{"no", "wait", "sorry,", "I mean,", "make it", "3", "twenty",
        "dollars,", "Anna", "the", "in", "at", "Monday.", "\"", "'", "`", "\xF0\x9F\x98\x80", "e\xCC\x81",
        "gate", "12", "B,", "?", "scratch that.", "or", "let me correct that,", "\n", "version 2.1", "3:30"};
    // A fixed seed, so that a failing text can be produced again. The unsigned arithmetic wraps by
    // definition, and the shift drops the low bits, which repeat after short periods in a
    // generator of this kind.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 40; ++round) {
        std::string text;
        // Gives 20 to 419 pieces. About one in five is glued to the next without a space, which
        // also puts cues directly against digits, quotes and combining marks.
        const std::size_t words = 20 + next() % 400;
        for (std::size_t i = 0; i < words; ++i)
            text += pieces[next() % pieces.size()] + (next() % 5 == 0 ? "" : " ");
        FormatEdits edits;
        const std::u16string result = SpokenCorrections::apply(text::fromUtf8(text), next() % 2 == 0, edits);
        // A correction should shorten the text or nearly keep its length; the slack is a flat 8
        // UTF-16 units, however long the input is.
        EXPECT_LE(result.size(), text::fromUtf8(text).size() + 8) << text;
        // Every edit has to replace something, so a recorded change is never a pure insertion.
        for (const FormatEdit& edit : edits)
            EXPECT_FALSE(edit.before.empty());
    }
}

TEST(SpokenCorrectionsResolver, RecapitalisesOnlyWhenAskedAndTheInputHadACapital)
{
    // Rule 2 drops a capitalised "Tuesday" at the start and leaves the new day as spoken.
    EXPECT_EQ(resolved("Tuesday at 3, no wait, wednesday at four", true), "Wednesday at 4");
    // Same input as above, but without `capitalizeFirst` the new day keeps its small letter. The
    // next line shows the other condition: the flag is set, yet the input began in lower case, so
    // nothing is raised.
    EXPECT_EQ(resolved("Tuesday at 3, no wait, wednesday at four", false), "wednesday at 4");
    EXPECT_EQ(resolved("tuesday at 3, no wait, wednesday at four", true), "wednesday at 4");
}

TEST(SpokenCorrectionsResolver, LiteralContext)
{
    const std::pair<std::string, bool> cases[] = {
        {"He said Monday", true},
        {"The label is Monday", true},
        {"Write the date as Monday", false},
        {"Tell him I said Monday", true},
        {"Please say the phrase exactly as Monday", true},
        {"Tell him to say the word Monday", true},
        {"Tell him Monday", false},
        {"Keep the word Monday", true},
        {"Meet me on Monday", false},
        {"", false},
    };
    for (const auto& [text, literal] : cases)
        EXPECT_EQ(SpokenCorrections::isLiteralContext(text::fromUtf8(text)), literal) << "text: " << text;
}

TEST(SpokenCorrectionsResolver, SentencePrefixStopsAtTheLastSentenceMark)
{
    using SpokenCorrections::sentencePrefix;
    const std::u16string text = u"First one. Second  one! Third";
    EXPECT_EQ(sentencePrefix(text, 0), u"");
    EXPECT_EQ(sentencePrefix(text, 1), u"F");
    EXPECT_EQ(sentencePrefix(text, text.size()), u"Third");
    // Position 17 is the space after "Second", so the prefix begins after "First one. " and
    // ignores the later "!".
    EXPECT_EQ(sentencePrefix(text, 17), u"Second");
    // A dot with no space after it does not end a sentence.
    EXPECT_EQ(sentencePrefix(u"a.b c", 5), u"a.b c");
    // Beyond 512 units back the whole text before the position is the prefix.
    const std::u16string longText = u"Start. " + std::u16string(600, u'x');
    // The only sentence mark lies 602 units before the end, outside the 512-unit window, so
    // "Start. " is included and the size is 607, not 600.
    EXPECT_EQ(sentencePrefix(longText, longText.size()).size(), longText.size());
}

TEST(SpokenCorrectionsResolver, ChoiceAndHesitationStopACorrection)
{
    using SpokenCorrections::allowsCorrection;
    EXPECT_TRUE(allowsCorrection(u"Meet me", u".", u"sorry"));
    // "or" after "between" offers a choice, so nothing is being corrected; the same words with
    // "sorry" pass. A question mark is treated likewise further down, whereas "Maybe" and an "or"
    // in the middle argument block even "sorry".
    EXPECT_FALSE(allowsCorrection(u"Decide between", u".", u"or"));
    EXPECT_TRUE(allowsCorrection(u"Decide between", u".", u"sorry"));
    EXPECT_FALSE(allowsCorrection(u"Maybe meet", u".", u"sorry"));
    EXPECT_FALSE(allowsCorrection(u"Meet", u" or Friday", u"sorry"));
    EXPECT_FALSE(allowsCorrection(u"Meet", u"? ", u"or"));
    EXPECT_TRUE(allowsCorrection(u"Meet", u"? ", u"sorry"));
    EXPECT_FALSE(allowsCorrection(u"Meet", u" word for word", u"sorry"));
}

TEST(SpokenCorrectionsResolver, ClosesPhrase)
{
    using SpokenCorrections::closesPhrase;
    // Each row is the text that follows, the `allowingTo` flag and the verdict. " to the office"
    // appears twice because only the flag decides it. Words that carry the clause on, such as " is
    // booked", leave the phrase open, while empty text closes it.
    const std::tuple<std::u16string, bool, bool> cases[] = {
        {u"", true, true},
        {u".", true, true},
        {u" and then", true, true},
        {u" is booked", true, false},
        {u" tomorrow.", true, true},
        {u" for the team.", true, true},
        {u" to the office", true, true},
        {u" to the office", false, false},
        {u" please call", true, false},
        {u" comma", true, true},
    };
    for (const auto& [text, allowingTo, expected] : cases)
        EXPECT_EQ(closesPhrase(text, allowingTo), expected) << text::toUtf8(text);
}

TEST(SpokenCorrectionsResolver, CuePatternsAreAssembledExactly)
{
    using namespace SpokenCorrections;
    // The ending treats "wait" apart: ", sorry " matches with just a space after it, but ", wait "
    // needs a further comma, as in ", wait, ".
    EXPECT_EQ(commaCueRegexPattern(),
        text::fromUtf8(R"(^,[ \t]*(?:(?i:or)[ ,]+)?(?i:(?:wait|actually|sorry|no|I meant|let me correct that|make (?:it|that))(?:[ ,]+(?:wait|actually|sorry|no|I meant|let me correct that|make (?:it|that)|I mean))*)(?:(?<!(?i:wait))[ ,]+|(?<=(?i:wait))[ \t]*,[ \t,]*)$)"));
    EXPECT_EQ(strongCueRegexPattern(),
        text::fromUtf8(R"(^[,.][ \t]*(?i:(?:oh[ ,]+)?(?:no[ ,]+(?:wait|(?:sorry[ ,]+)?I mean)|wait[ ,]+no|sorry[ ,]+I mean|I mean|scratch that|correction))[ ,]+$)"));
    // Each pattern has to yield a regex, and the failure message prints the pattern that did not.
    // The loop below does the same for every rule and prints its identifier.
    for (const auto* pattern : {&softCuePattern(), &firmCuePattern(), &pauseCuePattern(), &bareNoCuePattern(),
             &orFirmCuePattern(), &commaCueRegexPattern(), &strongCueRegexPattern(), &cuePattern(),
             &cuePrefilterPattern()})
        EXPECT_NE(regex(*pattern), nullptr) << text::toUtf8(*pattern);
    for (const Rule& rule : rules())
        for (const auto& pattern : rule.patterns)
            EXPECT_NE(regex(pattern), nullptr) << text::toUtf8(rule.identifier);
}

TEST(SpokenCorrectionsResolver, RuleTableIsInPassOrder)
{
    // Order matters beyond this list: the spent-budget test expects the repeated lead to be tried
    // first and the name rule to come later, and the pattern-count test reads a rule by its index.
    std::vector<std::u16string> identifiers;
    for (const auto& rule : SpokenCorrections::rules())
        identifiers.push_back(rule.identifier);
    const std::vector<std::u16string> expected{u"explicit-repeated-lead-correction", u"explicit-schedule-correction",
        u"explicit-money-unit-correction", u"explicit-spoken-money-correction",
        u"explicit-spoken-quantity-correction", u"explicit-unit-swap-correction",
        u"explicit-deferred-count-correction", u"explicit-labeled-slot-correction",
        u"explicit-short-noun-correction", u"explicit-short-preposition-correction",
        u"explicit-short-preposition-proper-correction", u"explicit-count-unit-correction",
        u"explicit-elided-unit-correction", u"explicit-trailing-unit-correction",
        u"explicit-labeled-number-correction", u"explicit-typed-correction", u"explicit-name-correction"};
    EXPECT_EQ(identifiers, expected);
}

TEST(SpokenCorrectionsResolver, LongPatternsHaveTheirStoredLengths)
{
    // Lengths are UTF-8 bytes of the assembled pattern. Changing a shared word list can move
    // several of these at once.
    const std::pair<std::u16string, std::size_t> lengths[] = {
        {u"explicit-short-preposition-correction", 3554},
        {u"explicit-short-preposition-proper-correction", 962},
        {u"explicit-count-unit-correction", 728},
        {u"explicit-elided-unit-correction", 4496},
        {u"explicit-trailing-unit-correction", 4496},
        {u"explicit-labeled-number-correction", 4416},
        {u"explicit-name-correction", 1070},
    };
    for (const auto& [identifier, bytes] : lengths) {
        const auto& rules = SpokenCorrections::rules();
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const auto& r) { return r.identifier == identifier; });
        // Must come before `rule` is dereferenced, since a renamed identifier would leave it at
        // the end iterator.
        ASSERT_NE(rule, rules.end());
        ASSERT_EQ(rule->patterns.size(), 1u);
        EXPECT_EQ(text::toUtf8(rule->patterns[0]).size(), bytes) << text::toUtf8(identifier);
    }
}

TEST(SpokenCorrectionsResolver, MultiRunRulesHaveOnePatternPerValueKind)
{
    const auto& rules = SpokenCorrections::rules();
    EXPECT_EQ(rules.front().patterns.size(), 3u);
    // Index 15 is `explicit-typed-correction` in the order checked above; inserting a rule before
    // it means changing this index too.
    EXPECT_EQ(rules[15].patterns.size(), 10u);
}

} // namespace
} // namespace sayloft
