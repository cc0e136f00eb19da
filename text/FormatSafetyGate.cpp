#include "text/DictationTextSafety.h"

#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/Text.h"
#include "text/TokenTests.h"

namespace sayloft::DictationTextSafety {
namespace {

// The guard after \b only skips a cue that directly continues a chain opened by an earlier cue:
// the search tried that earlier cue first and, had a match started at the later one, it would
// have matched from the earlier one through the same "?". It keeps a long run of cues linear;
// the lookahead before it lets only cue positions pay for the look-behind.
const icu::RegexPattern* correctionQuestionRegex()
{
    static const icu::RegexPattern* const pattern = DeterministicFormat::regex(
        u"(?i)\\b(?=wait|no|actually|sorry|I mean|scratch that|correction|let me correct that)"
        u"(?<!\\b(?:wait|no|actually|sorry|I mean|I meant|scratch that|correction|let me correct that)[ ,]{1,64})"
        u"(?:wait|no|actually|sorry|I mean|I meant|scratch that|correction|let me correct that)"
        u"(?:[ ,]+(?:oh|wait|no|actually|sorry|I mean|I meant|scratch that|correction|let me correct that))*"
        u"[ ,]+(?:how|what) about\\b[^.!?\\n]{1,60}\\?");
    return pattern;
}

const icu::RegexPattern* conditionalSplitRegex()
{
    static const icu::RegexPattern* const pattern = DeterministicFormat::regex(
        u"(?<=[.!?])[ \\t]+(?i:if|unless|until|when)\\b[^.!?,\\n]{1,180}\\.[ \\t]+\\p{Ll}");
    return pattern;
}

// Backtick, straight double and single quote, and the left curly double and single quotes.
bool beginsWithQuoteOpener(std::u16string_view literal)
{
    const std::u16string_view first = text::firstCharacter(literal);
    return first.size() == 1 && std::u16string_view(u"`\"'\u201C\u2018").find(first[0]) != std::u16string_view::npos;
}

bool isWhitespaceCharacter(std::u16string_view character)
{
    return text::isWhitespace(text::firstCodePoint(character));
}

long questionMarkCount(std::u16string_view text)
{
    // A text with no "?" unit holds no "?" character: most dictations skip the cluster walk.
    if (text.find(u'?') == std::u16string_view::npos)
        return 0;
    return static_cast<long>(text::countOfCharacter(text, u"?"));
}

// Finds needle in haystack from position on, matching whole characters only (an "e" does not
// match the start of "é" written with a combining accent). Both are in NFC.
std::size_t findWholeCharacters(std::u16string_view haystack, std::u16string_view needle, std::size_t from,
    const std::vector<bool>& boundaries)
{
    while (from <= haystack.size()) {
        const std::size_t found = haystack.find(needle, from);
        if (found == std::u16string_view::npos)
            return found;
        if (boundaries[found] && boundaries[found + needle.size()])
            return found;
        from = found + 1;
    }
    return std::u16string_view::npos;
}

// Every protected literal of the original is found in the candidate, in order.
bool keepsProtectedLiterals(std::u16string_view candidate, std::u16string_view original)
{
    const std::vector<std::u16string> literals = protectedSubstrings(original);
    if (literals.empty())
        return true;
    // Canonically equivalent sequences count as equal: search in composed forms.
    const std::u16string haystack = text::nfc(candidate);
    std::vector<bool> boundaries(haystack.size() + 1, false);
    for (const std::size_t start : text::characterStarts(haystack))
        boundaries[start] = true;
    boundaries[haystack.size()] = true;

    std::size_t position = 0;
    for (const std::u16string& literal : literals) {
        std::u16string_view s = literal;
        const bool quoted = beginsWithQuoteOpener(s);
        const bool hasQueryMark = s.find_first_of(u"?#") != std::u16string_view::npos;
        if (!quoted && !hasQueryMark && DeterministicFormat::isWebAddress(s)) {
            while (!s.empty() && std::u16string_view(u".,!?;:").find(s.back()) != std::u16string_view::npos
                && text::lastCharacterLength(s) == 1)
                s.remove_suffix(1);
        }
        if (s.empty())
            return false;
        const std::u16string needle = text::nfc(s);
        const std::size_t found = findWholeCharacters(haystack, needle, position, boundaries);
        if (found == std::u16string_view::npos)
            return false;
        const std::size_t end = found + needle.size();
        if (!text::containsWhitespace(s) && !quoted && hasQueryMark) {
            const std::u16string_view after = std::u16string_view(haystack).substr(end);
            const std::u16string_view before = std::u16string_view(haystack).substr(0, found);
            if (!after.empty() && !isWhitespaceCharacter(text::firstCharacter(after)))
                return false;
            if (!before.empty() && !isWhitespaceCharacter(text::lastCharacter(before)))
                return false;
        }
        position = end;
    }
    return true;
}

} // namespace

bool hasUnprotectedConditionalSplit(std::u16string_view text)
{
    const TextRanges spans = protectedRanges(text);
    for (const RegexMatch& match : regex::allMatches(conditionalSplitRegex(), text)) {
        if (!intersectsAny(match.range(), spans))
            return true;
    }
    return false;
}

std::u16string safeFormattedText(std::u16string_view candidate, std::u16string_view original)
{
    if (!keepsProtectedLiterals(candidate, original))
        return std::u16string(original);
    const bool changed = candidate != original && text::nfc(candidate) != text::nfc(original);
    if (changed && hasUnprotectedConditionalSplit(original))
        return std::u16string(original);
    if (dropsQuestionMark(candidate, original))
        return std::u16string(original);
    return std::u16string(candidate);
}

bool dropsQuestionMark(std::u16string_view candidate, std::u16string_view original)
{
    const long questionsKept = questionMarkCount(candidate);
    const long questionsAsked = questionMarkCount(original);
    const long corrected = static_cast<long>(regex::numberOfMatches(correctionQuestionRegex(), original));
    return questionsKept < questionsAsked - corrected;
}

} // namespace sayloft::DictationTextSafety
