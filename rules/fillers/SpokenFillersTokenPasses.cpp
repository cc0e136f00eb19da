// One token pass of the filler remover: sentence-initial, interjected and trailing fillers.
#include <algorithm>

#include "rules/fillers/SpokenFillers.h"
#include "rules/fillers/SpokenFillersDecisions.h"
#include "rules/fillers/SpokenFillersPatterns.h"
#include "rules/fillers/SpokenFillersProbes.h"
#include "rules/fillers/SpokenFillerWords.h"
#include "text/DictationTextSafety.h"
#include "text/RegexMatch.h"
#include "text/Text.h"
#include "text/TokenTests.h"

namespace sayloft::SpokenFillers {
namespace {

// Quote marks before a word that forbid capitalising it.
constexpr std::u16string_view openingQuotes = u"\"\u201C\u2018'`";

// The result also covers any gap between the two ranges, so one replacement can span a filler and
// the word after it.
TextRange unionOf(const TextRange& a, const TextRange& b)
{
    const std::size_t start = std::min(a.location, b.location);
    const std::size_t end = std::max(a.end(), b.end());
    return TextRange{start, end - start};
}

// Walks by code point, starting after the first one, so a letter stored as a surrogate pair is
// tested whole. An empty or one-letter word gives false.
bool hasUppercaseAfterFirst(std::u16string_view word)
{
    for (std::size_t index = text::nextCodePointIndex(word, 0); index < word.size();
         index = text::nextCodePointIndex(word, index)) {
        if (text::isUppercase(text::codePointAt(word, index)))
            return true;
    }
    return false;
}

// True when the word after a removed filler must stay as dictated: web addresses, words with a
// lower-case start and a later capital, words behind an opening quote, and words that touch a
// protected span.
bool keepsItsCase(std::u16string_view word, const TextRange& wordRange, const TextRanges& spans)
{
    if (DeterministicFormat::isWebAddress(word))
        return true;
    if (!word.empty() && text::isLowercase(text::codePointAt(word, 0)) && hasUppercaseAfterFirst(word))
        return true; // iPhone, eBay
    if (!word.empty() && openingQuotes.find(word.front()) != std::u16string_view::npos)
        return true;
    return !isOutsideProtectedRanges(wordRange, spans);
}

// "Like, we should go" -> "We should go": the filler run goes and the next word takes the capital.
void planLeadingFillers(std::u16string_view text, bool capitalizeFirst, const TextRanges& spans,
    std::vector<Replacement>& planned)
{
    for (const RegexMatch& match : regex::allMatches(leadingFillerRegex(), text)) {
        const TextRange range = match.range();
        const std::optional<TextRange> nextRange = match.group(1);
        if (!nextRange || !isOutsideProtectedRanges(range, spans))
            continue;
        // Without capitalizeFirst, a filler at position 0 is left alone; fillers that open later
        // sentences in the same text are still planned.
        if (range.location == 0 && !capitalizeFirst)
            continue;
        // The probe starts at the next word, not at the filler, so "Like, wait" keeps its filler
        // because "wait" announces a correction.
        if (leadingCorrectionFollows(text, nextRange->location))
            continue;
        const std::u16string_view next = substring(text, *nextRange);
        std::u16string capitalized = DeterministicFormat::capitalizingFirstLetter(next);
        // If capitalising changes the number of visible characters, the word can't be swapped one
        // for one, and the filler stays too.
        if (text::graphemeCount(capitalized) != text::graphemeCount(next))
            continue;
        // A word that keeps its case is not touched: only the matched range is deleted. Otherwise
        // the edit is widened over the word, because its capitalised copy has to replace the
        // original.
        if (keepsItsCase(next, *nextRange, spans))
            planned.push_back(Replacement{range, {}});
        else
            planned.push_back(Replacement{unionOf(range, *nextRange), std::move(capitalized)});
    }
}

// "the thing, like, is broken" -> "the thing is broken", as the decision says.
void planInterjectedFillers(std::u16string_view text, bool capitalizeFirst, const TextRanges& spans,
    std::vector<Replacement>& planned)
{
    for (const RegexMatch& match : regex::allMatches(interjectedFillerRegex(), text)) {
        const TextRange range = match.range();
        const std::optional<TextRange> previous = match.group(1);
        const std::optional<TextRange> run = match.group(2);
        const std::optional<TextRange> next = match.group(3);
        if (!previous || !run || !next || !isOutsideProtectedRanges(range, spans))
            continue;
        if (range.location == 0 && !capitalizeFirst)
            continue;
        const InterjectedFiller filler{range, *previous, *run, *next};
        const InterjectedDecision decision = decideInterjectedFiller(text, filler, capitalizeFirst);
        const std::u16string previousWord(substring(text, *previous));
        // The range begins with the previous word, so that word is written back, followed by the
        // separator that suits the outcome. "keep" plans nothing and leaves the text as it was.
        switch (decision.outcome) {
        case InterjectedOutcome::keep:
            break;
        case InterjectedOutcome::join:
            planned.push_back(Replacement{range, previousWord + u" "});
            break;
        case InterjectedOutcome::commaJoin:
            planned.push_back(Replacement{range, previousWord + u", "});
            break;
        case InterjectedOutcome::restartJoin:
            // The removable range holds the repeated words, so widening the edit over it cuts them
            // with the filler: "to the, you know, the store" becomes "to the store", with "the "
            // written once.
            planned.push_back(Replacement{unionOf(range, decision.removable), previousWord + u" "});
            break;
        }
    }
}

// "it was great, you know." -> "it was great."; "that's what it's for, like." keeps its filler.
void planTrailingFillers(std::u16string_view text, const TextRanges& spans, std::vector<Replacement>& planned)
{
    for (const RegexMatch& match : regex::allMatches(trailingFillerRegex(), text)) {
        const TextRange range = match.range();
        const std::optional<TextRange> previous = match.group(1);
        if (!previous || !isOutsideProtectedRanges(range, spans))
            continue;
        const std::u16string_view previousWord = substring(text, *previous);
        // A function word before the filler suggests that the filler completes the phrase, so it
        // stays. The key is lower case and trimmed, so "For" is found as "for".
        if (functionWords().contains(wordKey(previousWord)))
            continue;
        planned.push_back(Replacement{range, std::u16string(previousWord)});
    }
}

} // namespace

// Builds the new text from left to right, copying the stretches between edits unchanged. All
// ranges refer to the original text, so no edit shifts the position of another.
std::u16string applyReplacements(std::u16string_view text, std::vector<Replacement> replacements)
{
    if (replacements.empty())
        return std::u16string(text);
    // The sort is stable, so edits with the same start keep their planned order and the first one
    // planned wins.
    std::stable_sort(replacements.begin(), replacements.end(),
        [](const Replacement& a, const Replacement& b) { return a.range.location < b.range.location; });
    std::u16string result;
    result.reserve(text.size());
    std::size_t cursor = 0;
    for (const Replacement& replacement : replacements) {
        // The cursor is the end of the last edit applied. An edit that starts before it overlaps
        // and is dropped whole: after 0-10, one at 8-14 is skipped, while one at 10-14 is applied.
        // Ranges past the end of the text are dropped as well.
        if (replacement.range.location < cursor || replacement.range.end() > text.size())
            continue;
        result.append(text.substr(cursor, replacement.range.location - cursor));
        result.append(replacement.text);
        cursor = replacement.range.end();
    }
    result.append(text.substr(cursor));
    return result;
}

// The three planners read the same unchanged text and protected spans, and only the final call
// edits. Their plans may therefore overlap; an edit dropped for that reason leaves its filler in
// the returned text.
std::u16string removeTokenFillers(std::u16string_view text, bool capitalizeFirst)
{
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    std::vector<Replacement> planned;
    planLeadingFillers(text, capitalizeFirst, spans, planned);
    planInterjectedFillers(text, capitalizeFirst, spans, planned);
    planTrailingFillers(text, spans, planned);
    return applyReplacements(text, std::move(planned));
}

} // namespace sayloft::SpokenFillers
