/*
 * Works out where the text after a list leaves its last item and starts a new topic, and whether
 * single words end a sentence. nextSentenceBreak joins most of the pieces: it looks for a gap
 * after a sentence mark, passes over gaps that start no new sentence, checks the word before the
 * gap for an abbreviation, then asks continuesItem about the text after it. endsSentence and
 * hasSentenceEndBeforeLastWord judge words alone and take no part in that search. The two paths
 * use different abbreviation tests, so a change to one does not carry over to the other.
 */
#include "format/common/SentenceSplitting.h"

#include "text/DictationTextSafety.h"
#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/SharedWordSets.h"
#include "text/Text.h"

namespace sayloft::DeterministicFormat {
namespace {

// Two shapes: letters each followed by a period ("U.S."), or a capital with up to four lower-case
// letters and a period ("Prof."). The second also covers short ordinary words, so endsSentence
// answers false for "Yes.".
constexpr std::u16string_view abbreviationShapePattern = u"^(?:\\p{L}\\.)+$|^\\p{Lu}\\p{Ll}{0,4}\\.$";
// Narrower than the shape above, for nextSentenceBreak: "U.S." is held back, while a short
// capitalised word such as "Yes." can still close an item.
constexpr std::u16string_view initialsOnlyPattern = u"^(?:\\p{L}\\.)+$";
// The mark and the next character are only looked at, not matched, so the range covers just the
// spaces and tabs. A line feed is never part of a gap.
constexpr std::u16string_view sentenceGapPattern = u"(?<=[.!?])[ \\t]+(?=\\S)";
constexpr std::u16string_view referenceStartPattern = u"^(?:It|Its|He|His|She|Her|They|Their|This|That|If|Unless)\\b";
constexpr std::u16string_view connectiveStartPattern = u"^(?:Then|Otherwise|Or|And|Also|Plus)\\b";
// Bare markers need a comma or "but not least", and "the last step" needs a verb after it. "Next,
// call them" and "The last step is" match; "Next week we" does not.
constexpr std::u16string_view sequenceMarkerStartPattern =
    u"^(?i:(?:and[ \\t]+)?(?:then[ \\t]+)?(?:(?:last|lastly|finally|thirdly|fourthly|fifthly|next)"
    u"(?:[ \\t]*,|[ \\t]+but[ \\t]+not[ \\t]+least)|number[ \\t]+\\w+[ \\t]*,|the[ \\t]+"
    u"(?:last|final|next|third|fourth|fifth|3rd|4th|5th)(?:[ \\t]+and[ \\t]+(?:last|final))?"
    u"(?:[ \\t]+(?:thing|one|item|step|part|point|option|idea|question|issue|reason))?[ \\t]+(?:is|was|would|will)\\b))";
// After an ordinal these nouns make a phrase ("fourth quarter"), not an item start.
constexpr std::u16string_view ordinalNounTail =
    u"|[ \\t]+(?!(?i:quarters?|party|parties|times?|floors?|base|place|grade|rounds?|persons?|half|class|hand|rows?|world)\\b))";

// The word is looked up with its full stop still on, which both callers make sure of.
bool isAbbreviation(std::u16string_view word)
{
    const std::u16string lower = text::lowercased(word);
    return commonAbbreviations().contains(lower) || titleAbbreviations().contains(lower)
        || extendedAbbreviations().contains(lower);
}

bool isTrimmedQuoteOrBracket(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u'\u2019' || c == u'\u201D' || c == u')' || c == u']';
}

bool isSentenceMark(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

bool isNumberWord(std::u16string_view word)
{
    return word == u"one" || word == u"two" || word == u"three" || word == u"four" || word == u"five";
}

// For "fourth" the pattern takes "Fourth, we" and "And fourth we", but not "Fourth quarter". The
// word is escaped, so it is matched literally whatever it holds.
std::u16string nextOrdinalStartPattern(std::u16string_view word)
{
    const std::u16string lower = text::lowercased(word);
    std::u16string pattern = u"^(?:(?i:and)[ \\t]+)?(?i:";
    pattern += regex::escapedPattern(word);
    pattern += u")(?:[ \\t]*,";
    // A number word counts only with a comma: "Four, check it" goes on with the list, "Four people
    // came" does not.
    pattern += isNumberWord(lower) ? std::u16string_view(u")") : ordinalNounTail;
    return pattern;
}

// The last whitespace-separated word of the text, from its first letter or digit on.
std::u16string_view lastWordFromFirstAlphanumeric(std::u16string_view text)
{
    // Both scans run backwards from the end, so the cost depends on the last word and not on the
    // length of the text.
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t previous = text::previousCodePointIndex(text, end);
        if (!text::isWhitespace(text::codePointAt(text, previous)))
            break;
        end = previous;
    }
    std::size_t start = end;
    while (start > 0) {
        const std::size_t previous = text::previousCodePointIndex(text, start);
        if (text::isWhitespace(text::codePointAt(text, previous)))
            break;
        start = previous;
    }
    std::u16string_view word = text.substr(start, end - start);
    std::size_t i = 0;
    while (i < word.size()) {
        const char32_t c = text::codePointAt(word, i);
        if (text::isLetter(c) || text::isDigit(c))
            break;
        i = text::nextCodePointIndex(word, i);
    }
    // For a word without letters or digits i has reached its end, and the result is an empty view.
    return word.substr(i);
}

} // namespace

bool endsSentence(std::u16string_view word)
{
    std::size_t start = 0;
    std::size_t end = word.size();
    while (start < end && isTrimmedQuoteOrBracket(word[start]))
        ++start;
    while (end > start && isTrimmedQuoteOrBracket(word[end - 1]))
        --end;
    const std::u16string_view trimmed = word.substr(start, end - start);
    const std::u16string_view last = text::lastCharacter(trimmed);
    // These marks are settled before the abbreviation tests, which concern only a period.
    if (last == u"!" || last == u"?")
        return true;
    if (last != u".")
        return false;
    if (isAbbreviation(trimmed))
        return false;
    return !regex::hasMatch(abbreviationShapePattern, trimmed);
}

bool hasSentenceEndBeforeLastWord(std::u16string_view stretch)
{
    // Words as views, each judged once the next word shows it was not the last.
    std::optional<std::u16string_view> previous;
    std::size_t i = 0;
    while (i < stretch.size()) {
        while (i < stretch.size() && text::isWhitespace(text::codePointAt(stretch, i)))
            i = text::nextCodePointIndex(stretch, i);
        if (i >= stretch.size())
            break;
        const std::size_t start = i;
        while (i < stretch.size() && !text::isWhitespace(text::codePointAt(stretch, i)))
            i = text::nextCodePointIndex(stretch, i);
        // In "all done. Next" the word "done." is judged when "Next" is reached; "Next" itself is
        // never judged.
        if (previous && endsSentence(*previous))
            return true;
        previous = stretch.substr(start, i - start);
    }
    return false;
}

bool continuesItem(std::u16string_view rest, bool listComplete, std::optional<std::u16string_view> nextOrdinal)
{
    std::size_t sentenceEnd = 0;
    while (sentenceEnd < rest.size() && !isSentenceMark(rest[sentenceEnd]) && rest[sentenceEnd] != u'\n')
        ++sentenceEnd;
    // A sentence cut off by a line feed or by the end of the text is no question. "When is lunch?"
    // opens a new topic, "When it rings, answer." stays with the item.
    const bool question = sentenceEnd < rest.size() && rest[sentenceEnd] == u'?';

    if (regex::hasMatch(referenceStartPattern, rest))
        return true;
    if (rest.starts_with(u"When ") && !question)
        return true;
    // The tests above hold for complete lists as well, so this return has to stay between them and
    // the open-list tests below.
    if (listComplete)
        return false;
    if (regex::hasMatch(connectiveStartPattern, rest) || regex::hasMatch(sequenceMarkerStartPattern, rest))
        return true;
    if (!nextOrdinal)
        return false;
    return regex::hasMatch(nextOrdinalStartPattern(*nextOrdinal), rest);
}

std::optional<TextRange> nextSentenceBreak(std::u16string_view text, std::size_t from, bool listComplete,
    std::optional<std::u16string_view> nextOrdinal)
{
    if (from >= text.size())
        return std::nullopt;
    // Taken over the whole text, not from `from` on, so that the ranges share their offsets with
    // the gaps.
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    const std::size_t firstLineFeed = text.find(u'\n', from);
    std::optional<TextRange> candidate;
    // A gap starts right after a sentence mark, so searching from just after `from` finds the
    // same gaps as a search of the whole text that skips those at or before it; it stops at the
    // first sentence start instead of collecting every gap of the text.
    std::size_t searchFrom = from + 1;
    // `from` is below the size here, so searchFrom starts at the size at most and the length in
    // the search range cannot wrap.
    while (searchFrom <= text.size()) {
        const std::optional<RegexMatch> match =
            regex::firstMatch(regex(sentenceGapPattern), text, TextRange{searchFrom, text.size() - searchFrom});
        if (!match)
            break;
        const TextRange gap = match->range();
        searchFrom = gap.end() + (gap.length == 0 ? 1 : 0);
        // A line break before the gap means the gap lies on a later line, which is outside what
        // this search may split.
        if (firstLineFeed != std::u16string_view::npos && firstLineFeed < gap.location)
            return std::nullopt;
        if (intersectsAny(gap, spans))
            return std::nullopt;
        // The pattern demands a non-space character after the gap, so there is a code point to
        // read. A lower-case letter or a number there starts no sentence, and the search moves to
        // the next gap.
        const char32_t next = text::codePointAt(text, gap.end());
        if (text::isLowercase(next) || text::isNumber(next))
            continue;
        candidate = gap;
        break;
    }
    if (!candidate)
        return std::nullopt;

    // The view starts at `from`, so the word cannot reach back into text before it. The gap lies
    // after `from`, so the length cannot wrap.
    const std::u16string_view word = lastWordFromFirstAlphanumeric(text.substr(from, candidate->location - from));
    if (word.ends_with(u'.')) {
        if (isAbbreviation(word) || regex::hasMatch(initialsOnlyPattern, word))
            return std::nullopt;
    }
    // From here on a refusal is final: no later gap is tried, since the first sentence start alone
    // decides.
    if (continuesItem(text.substr(candidate->end()), listComplete, nextOrdinal))
        return std::nullopt;
    return candidate;
}

} // namespace sayloft::DeterministicFormat
