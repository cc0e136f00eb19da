// The resolver's shortcuts (start shapes, the stop once no cue word is left, protected spans
// kept between replacements) must give exactly what the plain rule loop gives. The reference
// below is that plain loop: every search from every position, spans recomputed after every
// replacement, every pass run to its end.
#include "rules/corrections/SpokenCorrectionsStarts.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/DictationTextSafety.h"
#include "text/RegexMatch.h"
#include "text/Text.h"
#include "text/TextRange.h"

namespace sayloft {
namespace {

using SpokenCorrections::Rule;
using SpokenCorrections::regex;

// The bounds of one match in UTF-16 units, end exclusive. The defaulted comparison lets a test
// compare both ends at once.
struct Found {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Found&) const = default;
};

// The matcher keeps a reference to the input and does not copy it, so the input must outlive the
// matcher and stay unchanged while it is in use.
std::unique_ptr<icu::RegexMatcher> matcherOver(const icu::RegexPattern& pattern, const icu::UnicodeString& input)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    EXPECT_TRUE(U_SUCCESS(status));
    // Lookarounds may see past the edges of a search region, and ^ and $ do not match at those
    // edges. A search limited to a region then judges its surroundings as a search over the whole
    // text would.
    matcher->useTransparentBounds(true);
    matcher->useAnchoringBounds(false);
    return matcher;
}

// Finds the first match at or after the given position. ICU resets the matcher first, so a
// lookbehind still sees the text before that position, and the groups can be read from the matcher
// afterwards.
std::optional<Found> plainFind(icu::RegexMatcher& matcher, std::size_t from)
{
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher.find(static_cast<int64_t>(from), status) || U_FAILURE(status))
        return std::nullopt;
    return Found{static_cast<std::size_t>(matcher.start(status)), static_cast<std::size_t>(matcher.end(status))};
}

// --- The plain resolver ----------------------------------------------------------------------

bool referenceWholeTextIsLiteral(std::u16string_view text)
{
    // Splits the text at sentence marks and line feeds and tests each piece by itself, without its
    // mark. The end of the text counts as one more mark, so the last piece is tested even if
    // nothing closes it.
    std::size_t pieceStart = 0;
    for (std::size_t index = 0; index <= text.size(); ++index) {
        if (index == text.size() || text[index] == u'.' || text[index] == u'!' || text[index] == u'?'
            || text[index] == u'\n') {
            if (SpokenCorrections::isLiteralContext(text.substr(pieceStart, index - pieceStart)))
                return true;
            pieceStart = index + 1;
        }
    }
    // These searches run over the whole text, so one such word anywhere makes all of it literal.
    // The two longer patterns allow at most 80 characters between their words and do not cross a
    // sentence mark or line feed.
    return SpokenCorrections::contains(uR"re((?i)\b(?:verbatim|exactly|as written|word for word)\b)re", text)
        || SpokenCorrections::contains(
            uR"re((?i)\b(?:text|transcript|quote|quotation|wording|excerpt|passage|statement|message|dialogue|script|record)\b[^.!?\n]{0,80}\b(?:follows?|below|next|unchanged|begins?|starts?)\b)re",
            text)
        || SpokenCorrections::contains(
            uR"re((?i)\b(?:here is|here['’]s|this is|below is|following is|copy|transcribe|quote|read)\b[^.!?\n]{0,80}\b(?:text|transcript|quote|quotation|wording|excerpt|passage|statement|message|dialogue|script|record)\b)re",
            text);
}

// Runs one pattern over the text from left to right and changes text, budget and edits in place.
// Each round is one search, which ends in a rejection, a replacement or the end of the loop.
void referenceRule(const Rule& rule, const icu::RegexPattern& pattern, const SpokenCorrections::PassInputs& inputs,
    std::u16string& text, int& budget, FormatEdits& edits)
{
    // Protected ranges are offsets into the current text, so they hold only until the next
    // replacement.
    TextRanges spans = DictationTextSafety::protectedRanges(text);
    std::size_t position = 0;
    // This is a read-only view of the text's buffer, not a copy, so it must be pointed at the
    // buffer again after each change.
    icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
    std::unique_ptr<icu::RegexMatcher> matcher = matcherOver(pattern, input);
    while (true) {
        // A search costs one unit even if it finds nothing, so a pattern without a match still
        // uses up one. The resolver under test has to count in the same way.
        --budget;
        // A position equal to the size is still a valid start; one beyond it would make ICU report
        // an error.
        if (position > text.size())
            break;
        const std::optional<Found> found = plainFind(*matcher, position);
        if (!found)
            break;
        std::optional<std::u16string> replacement;
        // A match that touches a protected range never reaches the handler and counts as rejected.
        if (!intersectsAny(TextRange{found->start, found->end - found->start}, spans)) {
            UErrorCode status = U_ZERO_ERROR;
            // Start and end of group g stand at 2g and 2g + 1, with the whole match as group 0.
            // The values are signed because ICU gives -1 for a group that took no part.
            std::vector<std::ptrdiff_t> bounds;
            for (int32_t group = 0; group <= matcher->groupCount(); ++group) {
                bounds.push_back(matcher->start(group, status));
                bounds.push_back(matcher->end(group, status));
            }
            const SpokenCorrections::RuleMatch match(text, std::move(bounds));
            replacement = rule.handler(match, inputs);
            // A replacement equal to the match changes nothing. Treating it as a rejection records
            // no edit and lets the search go on inside the match.
            if (replacement && *replacement == match.matched())
                replacement.reset();
        }
        if (!replacement) {
            // After a rejection the search moves on by one unit only, because a valid match may
            // start inside the rejected one. The next line steps over the second half of a
            // surrogate pair, so a search never starts in the middle of a character.
            position = found->start + 1;
            if (position < text.size() && U16_IS_TRAIL(text[position]) && U16_IS_LEAD(text[found->start]))
                ++position;
        } else {
            // The edit has to be stored before the text changes, since it copies the old words
            // from it.
            edits.push_back(FormatEdit{
                rule.identifier, text.substr(found->start, found->end - found->start), *replacement});
            text.replace(found->start, found->end - found->start, *replacement);
            // The search goes on behind the new words, so this run does not start a match inside
            // them. A correction that begins there has to wait for a later pattern or pass.
            position = found->start + replacement->size();
            // The replacement may have moved the text's buffer and shifted the offsets behind it.
            // Ranges, view and matcher are therefore all renewed before the next search; the old
            // view could point at freed memory.
            spans = DictationTextSafety::protectedRanges(text);
            input.setTo(false, text.data(), static_cast<int32_t>(text.size()));
            matcher->reset(input);
            matcher->useTransparentBounds(true);
            matcher->useAnchoringBounds(false);
        }
        // The check comes after the work, so a budget of 1 still allows one search and its
        // replacement.
        if (budget <= 0)
            break;
    }
}

// One pass runs every rule, in order, on the text the previous rule left. The budget is shared by
// all of them, so it can run out before the later rules get a turn.
std::u16string referencePass(std::u16string_view input, bool capitalizeFirst, FormatEdits& edits, int budget)
{
    std::u16string text(input);
    SpokenCorrections::PassInputs inputs;
    inputs.capitalizeFirst = capitalizeFirst;
    inputs.commaCueRegex = regex(SpokenCorrections::commaCueRegexPattern());
    inputs.strongCueRegex = regex(SpokenCorrections::strongCueRegexPattern());
    // Judged once, on the text as the pass starts. Edits made during the pass do not change the
    // answer; the next pass asks again.
    inputs.wholeTextIsLiteral = referenceWholeTextIsLiteral(text);
    for (const Rule& rule : SpokenCorrections::rules()) {
        for (std::size_t run = 0; run < rule.patterns.size(); ++run) {
            if (budget <= 0)
                return text;
            // A pattern that does not compile is skipped before it costs any budget.
            const icu::RegexPattern* pattern = regex(rule.patterns[run]);
            if (!pattern)
                continue;
            // Tells the handler which of its rule's patterns matched.
            inputs.run = run;
            referenceRule(rule, *pattern, inputs, text, budget, edits);
        }
    }
    return text;
}

// The plain counterpart of SpokenCorrections::apply: it first turns away texts that are too long,
// too full of cues or without any cue, then repeats passes until one changes nothing or the limit
// is reached.
std::u16string referenceApply(std::u16string_view text, bool capitalizeFirst, FormatEdits& edits)
{
    const std::u16string input(text);
    // The length is counted in characters as a reader sees them, so an emoji built from several
    // UTF-16 units counts once.
    if (text::graphemeCount(text) > SpokenCorrections::maximumCharacters)
        return input;
    // Exactly 80 cues are still processed and 81 are not; two of the generated inputs stand on
    // either side of this line.
    if (regex::numberOfMatches(regex(SpokenCorrections::cuePattern()), text) > 80)
        return input;
    if (!SpokenCorrections::contains(regex(SpokenCorrections::cuePrefilterPattern()), text))
        return input;
    std::u16string current = input;
    // A later pass can resolve what an earlier one uncovered. With "Monday, sorry, Tuesday, no
    // wait, Wednesday", the second correction has the first one's result as its old value.
    for (int pass = 0; pass < SpokenCorrections::maximumPasses; ++pass) {
        std::u16string next = referencePass(current, capitalizeFirst, edits, SpokenCorrections::passMatchBudget);
        if (next == current)
            break;
        current = std::move(next);
    }
    // Restores a capital only if an edit removed it. A text that began in lower case, or was not
    // changed at all, keeps its first letter.
    if (capitalizeFirst && current != input && text::startsWithUppercase(input) && text::startsWithLowercase(current))
        current = text::capitalizedFirstLetter(current);
    return current;
}

// --- Inputs ----------------------------------------------------------------------------------

// `sentence` repeated until the text holds `cues` cue phrases.
std::string withCues(const std::string& sentence, std::size_t cues)
{
    // Whole sentences are added, so the count is exact only if each one brings a single cue. A
    // sentence without a cue would never end the loop.
    std::string text;
    while (regex::numberOfMatches(regex(SpokenCorrections::cuePattern()), text::fromUtf8(text)) < cues)
        text += sentence;
    return text;
}

// Corrections of every rule, near misses, letter case and Unicode that folds to ASCII, digits of
// other scripts, glued words, line breaks, protected spans, and texts at the resolver's limits.
std::vector<std::string> trickyTexts()
{
    std::vector<std::string> texts{
        "Meet me Monday. No wait, meet me Tuesday.",
        "meet me MONDAY. NO WAIT, meet me TUESDAY.",
        "Meet me at 5:30. No wait, meet me at 6:30.",
        "It was 20%. Sorry, it was 25%.",
        "Meet me Monday.\nNo wait, meet me Tuesday.",
        "Tuesday at 3, no wait, Wednesday at four.",
        "We could go, say, Monday at 3, no wait, Tuesday at 4?",
        "It costs 20 dollars, no wait, 25 dollars.",
        "It costs 20 dollars, no wait, ma\u212Ae that 25 dollars.",
        "It costs twenty dollars, sorry, thirty dollars.",
        "Bring 3 large boxes, sorry, 4 large boxes.",
        "Bring 3 large boxes, \u017Forry, 4 large boxes.",
        "Bring THREE large boxes, SORRY, FOUR large boxes.",
        "Bring \u017Fix boxes, sorry, seven boxes.",
        "Bring \uFF13 boxes, sorry, \uFF14 boxes.",
        "Bring \u0663 boxes, sorry, \u0664 boxes.",
        "Bring x3 large boxes, sorry, 4 large boxes.",
        "Bring 3 boxes,\nsorry, 4 boxes.",
        "Bring e\u0301 3 boxes, sorry, 4 boxes.",
        "It was -5 degrees, no wait, -7 degrees.",
        "It costs $20, sorry, $25. It costs \u20AC20, sorry, \u20AC25.",
        "Leave it in the kitchen, no wait, on the table.",
        "Fly To Boston, sorry, to Chicago.",
        "I have three questions, sorry, four questions.",
        "Do 3 things, sorry, 4 things.",
        "Book 3 tickets for Friday, make it 4.",
        "Book 3 tickets for Friday, MAKE THAT 4.",
        "Book 3 tickets for Friday, ma\u212Ae it 4.",
        "Meet me at gate 12, sorry, gate 14.",
        "Meet me at ROOM 12, SORRY, ROOM 14.",
        "Park at gate 12 B, no wait, 14 C.",
        "Grab the red folder, sorry, the blue folder.",
        "Take John's car, sorry, Mary's car.",
        "Use version 2.1, sorry, version 2.2.",
        "Open draft-v3, sorry, draft-v4.",
        "Due the 3rd, no wait, the 4th.",
        "Ship to 12 Baker, sorry, 14 Baker.",
        "Seat 4B, sorry, 4C.",
        "Send it to Anna, sorry, Maria.",
        "Anna, sorry, Maria is coming.",
        "\uFF34o Anna, sorry, Maria.",
        "Meet in the morning, no wait, in the evening.",
        "Meet Monday, sorry, Tuesday, no wait, Wednesday.",
        "Maybe 20 dollars, no, 30 dollars are left",
        "Either two items, sorry, three items or four items",
        "He said in the kitchen, no wait, in the garage is",
        "Perhaps twenty one, sorry, twenty two guests are",
        "He typed \"3 boxes, sorry, 4 boxes\" today. Bring 3 boxes, sorry, 4 boxes.",
        "Visit example.com/a then bring 3 boxes, sorry, 4 boxes.",
        "The word no is short. Bring 3 boxes, sorry, 4 boxes.",
        "Bring 3 boxes, sorry, 4 boxes. Then send it to Anna and Maria.",
        "Bring 3 boxes, no wait, 4 boxes.com today.",
        "No wait, sorry, I mean, make it, scratch that, correction.",
        "so I was thinking we could meet at 5:30 on monday. Can you send me ten copies no wait twelve copies "
        "before the meeting?\n\nThanks and let me know if anything changes before friday.",
    };
    // At the cue limit and one past it.
    texts.push_back(withCues("Bring 3 boxes, no, 4 boxes. ", 80));
    texts.push_back(withCues("Bring 3 boxes, no, 4 boxes. ", 81));
    // Cue-dense: every rule has work and rejects near misses.
    std::string dense;
    // Joins 64 sentences into one text. The modulus keeps the index within the first 50 entries,
    // so the two long texts at the cue limit are not pulled in; the steps of 7 and 3 mix sentences
    // meant for different rules.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 16 && j < texts.size(); ++j)
            dense += texts[(i * 7 + j * 3) % 50] + " ";
    texts.push_back(dense);
    return texts;
}

// --- Tests -------------------------------------------------------------------------------------

TEST(SpokenCorrectionsStarts, EveryRulePatternHasAStartShape)
{
    // Checks the real rules, so a new or changed pattern whose beginning is not recognised fails
    // here under its rule's name.
    for (const Rule& rule : SpokenCorrections::rules())
        for (const std::u16string& pattern : rule.patterns)
            EXPECT_NE(SpokenCorrections::startShapeOf(pattern), nullptr) << text::toUtf8(rule.identifier);
}

TEST(SpokenCorrectionsStarts, ShapeNeedsTheWholeLeadAsTheFirstElement)
{
    // A shape may be used only if every match must begin with the lead. A "?" makes the lead
    // optional, and a bar at the top level allows a match that begins with "y", so both give no
    // shape. Bars inside a group or a character class split nothing at that level and do no harm.
    const std::u16string lead = uR"re((?<!\S)(\d+(?:,\d{3})*(?:\.\d+)?))re";
    EXPECT_NE(SpokenCorrections::startShapeOf(lead + u"[ \\t]+x"), nullptr);
    EXPECT_EQ(SpokenCorrections::startShapeOf(lead + u"?[ \\t]+x"), nullptr);
    EXPECT_EQ(SpokenCorrections::startShapeOf(lead + u"[ \\t]+x|y"), nullptr);
    EXPECT_NE(SpokenCorrections::startShapeOf(lead + u"(?:x|y)[|]"), nullptr);
}

TEST(SpokenCorrectionsStarts, RequiredWordsStandOutsideEveryGroup)
{
    using Words = std::vector<std::u16string>;
    // Only "make" is certain to occur, since "it" and "that" are alternatives. The word also stops
    // being required once it stands in an enclosing group, is optional, or is one side of a
    // top-level bar. In the last case the bracket inside the character class is a plain character
    // and must not be taken for an opening group.
    const std::u16string make = u"(?i:make (?:it|that))";
    EXPECT_EQ(SpokenCorrections::requiredWordsOf(u"\\d+," + make + u"[ \\t]+\\d+"), Words{u"make"});
    EXPECT_EQ(SpokenCorrections::requiredWordsOf(u"\\d+(?:," + make + u")[ \\t]+\\d+"), Words{});
    EXPECT_EQ(SpokenCorrections::requiredWordsOf(u"\\d+," + make + u"?[ \\t]+\\d+"), Words{});
    EXPECT_EQ(SpokenCorrections::requiredWordsOf(u"\\d+," + make + u"|x"), Words{});
    EXPECT_EQ(SpokenCorrections::requiredWordsOf(u"[(]\\d+," + make), Words{u"make"});

    // The patterns above are made up. This makes sure that the real rules gain from the check too,
    // and that it does not quietly find no required word anywhere.
    bool someRuleNeedsMake = false;
    for (const Rule& rule : SpokenCorrections::rules())
        for (const std::u16string& pattern : rule.patterns)
            someRuleNeedsMake = someRuleNeedsMake || SpokenCorrections::requiredWordsOf(pattern) == Words{u"make"};
    EXPECT_TRUE(someRuleNeedsMake);
}

// Every search from every position finds the same match with the shape as without it, and
// every match holds a cue word.
TEST(SpokenCorrectionsStarts, FindsTheMatchesOfThePlainSearch)
{
    const icu::RegexPattern* prefilter = regex(SpokenCorrections::cuePrefilterPattern());
    ASSERT_NE(prefilter, nullptr);
    for (const std::string& utf8 : trickyTexts()) {
        const std::u16string text = text::fromUtf8(utf8);
        const icu::UnicodeString input = SpokenCorrections::icuView(text);
        // The cue positions depend on the text alone, so they are collected once and used for
        // every pattern.
        std::vector<TextRange> cueWords;
        for (const RegexMatch& match : regex::allMatches(prefilter, text))
            cueWords.push_back(match.range());
        for (const Rule& rule : SpokenCorrections::rules()) {
            for (const std::u16string& source : rule.patterns) {
                const icu::RegexPattern* pattern = regex(source);
                ASSERT_NE(pattern, nullptr);
                const SpokenCorrections::StartShape* shape = SpokenCorrections::startShapeOf(source);
                // Each search needs a matcher of its own, because a matcher holds the state of its
                // last match and both results are read side by side.
                std::unique_ptr<icu::RegexMatcher> plain = matcherOver(*pattern, input);
                std::unique_ptr<icu::RegexMatcher> shaped = matcherOver(*pattern, input);
                std::size_t from = 0;
                while (from <= text.size()) {
                    const std::optional<Found> expected = plainFind(*plain, from);
                    UErrorCode status = U_ZERO_ERROR;
                    // The shaped search must agree on failure as well as success: a start it skips
                    // wrongly shows up as a missing or a later match.
                    const bool found = SpokenCorrections::findMatchFrom(*shaped, shape, text, from);
                    ASSERT_EQ(found, expected.has_value()) << text::toUtf8(rule.identifier) << " from " << from
                                                           << " in: " << utf8;
                    if (!found)
                        break;
                    const Found actual{static_cast<std::size_t>(shaped->start(status)),
                        static_cast<std::size_t>(shaped->end(status))};
                    ASSERT_EQ(actual, *expected) << text::toUtf8(rule.identifier) << " in: " << utf8;
                    // Handlers work from the groups, so equal outer bounds are not enough. Group 0
                    // has already been compared.
                    for (int32_t group = 1; group <= plain->groupCount(); ++group) {
                        EXPECT_EQ(shaped->start(group, status), plain->start(group, status));
                        EXPECT_EQ(shaped->end(group, status), plain->end(group, status));
                    }
                    // The resolver stops once no cue word is left, which is right only if no
                    // pattern can match without one. The cue must lie fully inside the match.
                    bool holdsCue = false;
                    for (const TextRange& cue : cueWords)
                        holdsCue = holdsCue || (cue.location >= actual.start && cue.end() <= actual.end);
                    EXPECT_TRUE(holdsCue) << text::toUtf8(rule.identifier) << " in: " << utf8;
                    // Going on one unit after the start, not after the end, also compares
                    // overlapping matches. The position grows each time, so the loop ends.
                    from = actual.start + 1;
                }
            }
        }
    }
}

TEST(SpokenCorrectionsStarts, ResolverGivesWhatThePlainLoopGives)
{
    for (const std::string& utf8 : trickyTexts()) {
        const std::u16string text = text::fromUtf8(utf8);
        // Both settings are run because the flag reaches the handlers and also governs the capital
        // restored at the end.
        for (const bool capitalizeFirst : {true, false}) {
            FormatEdits expectedEdits;
            FormatEdits actualEdits;
            const std::u16string expected = referenceApply(text, capitalizeFirst, expectedEdits);
            EXPECT_EQ(text::toUtf8(SpokenCorrections::apply(text, capitalizeFirst, actualEdits)), text::toUtf8(expected))
                << "input: " << utf8;
            // The edits are compared too, since different steps could lead to the same final text.
            EXPECT_EQ(actualEdits, expectedEdits) << "input: " << utf8;
        }
    }
}

// A small budget ends a pass part-way; the shortcuts must end it at the same place.
TEST(SpokenCorrectionsStarts, PassSpendsTheBudgetOfThePlainLoop)
{
    // The three sentences need different rules, so the place where the budget runs out decides
    // which of them are already corrected.
    const std::u16string text = text::fromUtf8(
        "Bring 3 boxes, sorry, 4 boxes. Send it to Anna, sorry, Maria. Meet me Monday. No wait, meet me Tuesday.");
    // The plain loop pays for searches that find nothing, so a shortcut that skips a search must
    // still charge for it. Otherwise the resolver would get further on the same budget, and the
    // text or the edits would differ at one of these values.
    for (const int budget : {1, 2, 3, 5, 8, 13, 21, 27, 28, 29, 30, 40}) {
        FormatEdits expectedEdits;
        FormatEdits actualEdits;
        EXPECT_EQ(SpokenCorrections::applyPass(text, true, actualEdits, budget),
            referencePass(text, true, expectedEdits, budget))
            << "budget " << budget;
        EXPECT_EQ(actualEdits, expectedEdits) << "budget " << budget;
    }
}

} // namespace
} // namespace sayloft
