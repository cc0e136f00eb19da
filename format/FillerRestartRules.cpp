#include "format/FillerRestartRules.h"

#include "format/common/ReplacementLoop.h"
#include "format/common/TailSearch.h"
#include "rules/corrections/LiteralContextIndex.h"
#include "text/RegexCache.h"
#include "text/Text.h"

namespace sayloft::DeterministicFormat {
namespace {

// The context tests of the parenthetical filler; "before" is the text up to the match, "after"
// the text from its end.
constexpr std::u16string_view letterPattern = u"\\p{L}";
constexpr std::u16string_view conjunctionAfterPattern = u"(?i)^(?:and|or)\\b";
constexpr std::u16string_view questionAfterPattern =
    u"(?i)^(?:why|where|when|how|what|who)\\s+(?:would|could|should|do|does|did|is|are|was|were|can|will)\\b";
constexpr std::u16string_view openDeterminerBeforePattern = u"(?i)\\b(?:to|the|a|an|my|your|our|their)\\s*$";
constexpr std::u16string_view newClauseAfterPattern =
    u"(?i)^(?:I|you|we|he|she|it|they)\\s+(?:can|could|would|should|will|might|may|must|is|are|was|were|have|has|had)\\b";
constexpr std::u16string_view correctionCueBeforePattern = u"(?i)\\b(?:no(?:[ ,]+sorry)?|sorry|wait)\\s*$";
constexpr std::u16string_view openWordBeforePattern =
    u"(?i)\\b(?:can|could|would|should|will|might|may|must|to|the|a|an|our|your|my|their|and|but|or|if|because|as)$";
constexpr std::u16string_view functionWordAfterPattern =
    u"(?i)^(?:can|cannot|can't|could|couldn't|would|wouldn't|should|shouldn't|will|won't|might|may|must|mustn't|"
    u"to|from|in|on|at|by|with|for|of|the|a|an|our|your|my|their|his|her|its|and|but|or|if|because|as|not|no|"
    u"never|neither|I|we|you|he|she|it|they)\\b";

// Anchored patterns are matched on the text as a whole, so "^" and "$" are its ends.
bool finds(std::u16string_view pattern, std::u16string_view text)
{
    return regex::hasMatch(regex(pattern), text);
}

// The "before" tests end in "$" and their words are at most seven letters long: only the end of
// the text before a match is searched, so a text full of fillers is not re-read for each one.
constexpr std::size_t longestBeforeWord = 16;

bool endsWith(std::u16string_view pattern, std::u16string_view before)
{
    return hasMatchAtEnd(regex(pattern), before, longestBeforeWord);
}

} // namespace

std::optional<std::u16string> restartReplacement(const RegexMatch& match, std::u16string_view source,
    SpokenCorrections::LiteralContextIndex& literal)
{
    if (literal.isLiteralContextBefore(match.range().location))
        return std::nullopt;
    return std::u16string(match.groupText(source, 1)) + u" ";
}

std::optional<std::u16string> parentheticalFillerReplacement(const RegexMatch& match, std::u16string_view source,
    SpokenCorrections::LiteralContextIndex& literal)
{
    const std::u16string_view before = source.substr(0, match.range().location);
    const std::u16string_view after = source.substr(match.range().end());
    if (!finds(letterPattern, after))
        return std::nullopt;
    // Every test from here on can only leave the filler alone, so the literal-context test, the
    // dearest, goes after the cheap ones around the match.
    if (finds(conjunctionAfterPattern, after) || finds(questionAfterPattern, after))
        return std::nullopt;
    if (endsWith(openDeterminerBeforePattern, before) && finds(newClauseAfterPattern, after))
        return std::nullopt;
    if (endsWith(correctionCueBeforePattern, before))
        return std::nullopt;
    const bool iMean = text::lowercased(match.groupText(source, 1)) == u"i mean";
    if (iMean) {
        if (!endsWith(openWordBeforePattern, before))
            return std::nullopt;
        if (finds(functionWordAfterPattern, text::replacingAll(after, u"\u2019", u"'")))
            return std::nullopt;
    }
    if (literal.isLiteralContextBefore(before.size()))
        return std::nullopt;
    return std::u16string(u" ");
}

std::u16string applyRepeatedOpenPhrase(std::u16string_view text, FormatEdits& edits)
{
    SpokenCorrections::LiteralContextIndex literal(text);
    return applyReplacementRule(text, repeatedOpenPhrasePattern, repeatedOpenPhraseRule,
        [&literal](const RegexMatch& match, std::u16string_view source) { return restartReplacement(match, source, literal); },
        edits);
}

std::u16string applyFillerRestart(std::u16string_view text, FormatEdits& edits)
{
    SpokenCorrections::LiteralContextIndex literal(text);
    return applyReplacementRule(text, fillerRestartPattern, fillerRestartRule,
        [&literal](const RegexMatch& match, std::u16string_view source) { return restartReplacement(match, source, literal); },
        edits);
}

std::u16string applyParentheticalFiller(std::u16string_view text, FormatEdits& edits)
{
    SpokenCorrections::LiteralContextIndex literal(text);
    return applyReplacementRule(text, parentheticalFillerPattern, parentheticalFillerRule,
        [&literal](const RegexMatch& match, std::u16string_view source) {
            return parentheticalFillerReplacement(match, source, literal);
        },
        edits);
}

} // namespace sayloft::DeterministicFormat
