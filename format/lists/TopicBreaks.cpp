/*
 * Both rules hand a pattern and a replacement callback to applyReplacementRule, and both patterns
 * look behind for a sentence mark, so a phrase that opens the text gets no break. The explicit
 * rule accepts each match it is given. The final rule first tests the whole text, then lets its
 * callback decline a marker by looking at the paragraph before it.
 */
#include "format/lists/TopicBreaks.h"

#include "format/common/ReplacementLoop.h"
#include "text/Text.h"

namespace sayloft::DeterministicFormat {
namespace {

// The phrase and the character after it are part of the match, so the replacement has to put them
// back.
constexpr std::u16string_view topicChangePattern =
    u"(?<=[.!?])\\s+((?i:Separately|On another topic|On a separate topic|On a different note|Turning to|As for|Regarding))[ ,]";
// The lookahead leaves the marker outside the match; only the whitespace is replaced, and "Finally
// we" without a comma is not a marker.
constexpr std::u16string_view finalMarkerPattern = u"(?<=[.!?])\\s+(?=(?i:Finally|Lastly),)";
// Matches "So first, ..." or "Done. Firstly ...", but not "the first time" in mid-sentence.
constexpr std::u16string_view sequenceInParagraphPattern = u"(?:^|[.!?]\\s+)(?:(?i:so)[ \\t]+)?(?i:first|firstly)\\b";

std::size_t wordCount(std::u16string_view text)
{
    std::size_t count = 0;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); i = text::nextCodePointIndex(text, i)) {
        const bool space = text::isWhitespace(text::codePointAt(text, i));
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

// The piece after the last "\n\n" of the text, as splitting the whole text at "\n\n" from the
// left leaves it: in an odd run of line feeds the last one belongs to the piece.
std::u16string_view lastParagraphPiece(std::u16string_view text)
{
    const std::size_t pair = text.rfind(u"\n\n");
    if (pair == std::u16string_view::npos)
        return text;
    const std::size_t runEnd = pair + 2;
    std::size_t runStart = pair;
    while (runStart > 0 && text[runStart - 1] == u'\n')
        --runStart;
    // Integer division rounds the run down to whole pairs: in "a\n\n\nb" the run spans 1 to 4, so
    // the piece starts at 1 + 3 / 2 * 2 = 3 and is "\nb".
    const std::size_t pieceStart = runStart + (runEnd - runStart) / 2 * 2;
    return text.substr(pieceStart);
}

} // namespace

std::u16string topicBreakReplacement(const RegexMatch& match, std::u16string_view text)
{
    const std::u16string_view matched = substring(text, match.range());
    std::size_t start = 0;
    while (start < matched.size() && text::isWhitespace(text::codePointAt(matched, start)))
        start = text::nextCodePointIndex(matched, start);
    std::u16string replacement = u"\n\n";
    replacement += matched.substr(start);
    return replacement;
}

std::optional<std::u16string> finalTopicBreakReplacement(const RegexMatch& match, std::u16string_view text)
{
    // Only the text before the marker is examined, so steps counted from "first" keep their
    // "Finally," in the same paragraph.
    const std::u16string_view before = text.substr(0, std::min(match.range().location, text.size()));
    if (regex::hasMatch(sequenceInParagraphPattern, lastParagraphPiece(before)))
        return std::nullopt;
    return std::u16string(u"\n\n");
}

std::u16string applyExplicitTopicBreak(std::u16string_view text, FormatEdits& edits)
{
    return applyReplacementRule(text, topicChangePattern, explicitTopicBreakRule,
        [](const RegexMatch& match, std::u16string_view source) -> std::optional<std::u16string> {
            return topicBreakReplacement(match, source);
        },
        edits);
}

std::u16string applyFinalTopicBreak(std::u16string_view text, FormatEdits& edits)
{
    // The cheaper test runs first. A break that applyExplicitTopicBreak put in counts as well when
    // its result is passed here.
    if (!text::contains(text, u"\n\n") || wordCount(text) < finalTopicBreakMinimumWords)
        return std::u16string(text);
    return applyReplacementRule(text, finalMarkerPattern, finalTopicBreakRule, finalTopicBreakReplacement, edits);
}

} // namespace sayloft::DeterministicFormat
