// The filler remover's entry: its limits, the conjunction pass ("but like, ..."), the token
// passes until the text settles, the two-word guard and the one edit record.
#include "rules/fillers/SpokenFillers.h"

#include <algorithm>
#include <optional>

#include "rules/fillers/SpokenFillersPatterns.h"
#include "rules/fillers/SpokenFillersProbes.h"
#include "rules/fillers/SpokenFillerWords.h"
#include "text/DictationTextSafety.h"
#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

namespace sayloft::SpokenFillers {
namespace {

// The quantity test reads this many units after a conjunction run, whatever follows.
constexpr std::size_t quantityWindow = 40;

constexpr std::u16string_view nextWordTrimCharacters = u".,!?;:\u2026\"\u201C\u201D";

bool isInterjectionLead(std::u16string_view lead)
{
    const std::u16string key = text::lowercased(lead);
    return key == u"yeah" || key == u"okay" || key == u"ok" || key == u"well";
}

bool isOverLimit(std::u16string_view text)
{
    // Every character takes at least one unit, so a short text cannot pass the limit.
    return text.size() > maximumCharacters && text::graphemeCount(text) > maximumCharacters;
}

// The next word after a removed "so like," is lower-cased when it took a capital only because
// the recogniser started a sentence there ("so like, We should" -> "so we should"); names and
// acronyms keep theirs.
bool takesLowercaseAfterConjunction(std::u16string_view word)
{
    const std::size_t first = word.find_first_not_of(nextWordTrimCharacters);
    if (first == std::u16string_view::npos)
        return false;
    const std::u16string_view trimmed = word.substr(first, word.find_last_not_of(nextWordTrimCharacters) - first + 1);
    const std::u16string normalized = text::replacingAll(trimmed, u"\u2019", u"'");
    if (!text::isUppercase(text::codePointAt(normalized, 0)))
        return false;
    for (std::size_t index = text::nextCodePointIndex(normalized, 0); index < normalized.size();
         index = text::nextCodePointIndex(normalized, index)) {
        if (text::isUppercase(text::codePointAt(normalized, index)))
            return false;
    }
    return lowercaseAfterConjunctionWords().contains(text::lowercased(normalized));
}

// "It was fine but like, you know, we left" -> "It was fine but we left"; "Okay like, so" ->
// "Okay, so". Runs back to front over the input's matches so earlier positions stay valid.
std::u16string removeConjunctionRuns(std::u16string_view input)
{
    std::u16string working(input);
    const std::vector<RegexMatch> matches = regex::allMatches(conjunctionLikeRegex(), input);
    if (matches.empty())
        return working;
    const TextRanges spans = DictationTextSafety::protectedRanges(input);
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        const TextRange range = match->range();
        const std::u16string_view lead = match->groupText(input, 1);
        const std::u16string_view next = match->groupText(input, 2);
        if (lead.empty())
            continue;
        if (regex::hasMatch(quantityStartRegex(), windowAfter(input, range.end(), quantityWindow)))
            continue;
        if (!isOutsideProtectedRanges(range, spans))
            continue;
        const bool interjection = isInterjectionLead(lead);
        working.replace(range.location, range.length, std::u16string(lead) + (interjection ? u", " : u" "));
        if (interjection || !takesLowercaseAfterConjunction(next))
            continue;
        const std::size_t position = range.location + lead.size() + 1;
        if (position < working.size() && !U16_IS_SURROGATE(working[position]))
            working.replace(position, 1, text::lowercased(std::u16string_view(&working[position], 1)));
    }
    return working;
}

// "like," or "you know," in any case, right at the position.
std::optional<std::size_t> cueWordEnd(std::u16string_view text, std::size_t position)
{
    // Case-insensitive matching may fold a character to several, so the window is generous.
    static const icu::RegexPattern* const cueWord = DeterministicFormat::regex(u"(?i)^(?:like|you know),");
    const TextRange window{position, std::min<std::size_t>(32, text.size() - position)};
    const std::optional<RegexMatch> match = regex::firstMatch(cueWord, text, window);
    if (!match)
        return std::nullopt;
    return match->range().end();
}

bool isCueMark(char16_t c)
{
    return c == u',' || c == u'.' || c == u'!' || c == u'?' || c == u'\u2026' || c == u'\n';
}

std::size_t wordCount(std::u16string_view text)
{
    std::size_t count = 0;
    bool inWord = false;
    for (char16_t c : text) {
        const bool separator = c == u' ' || c == u'\t' || c == u'\n';
        if (!separator && !inWord)
            ++count;
        inWord = !separator;
    }
    return count;
}

} // namespace

std::size_t fillerCueCount(std::u16string_view text, std::size_t stopAfter)
{
    // The pattern matches a cue word at the text start, or a mark, the white space after it and
    // a cue word; each match goes on after the comma that ends it.
    std::size_t count = 0;
    std::size_t position = 0;
    if (const std::optional<std::size_t> end = cueWordEnd(text, 0)) {
        ++count;
        position = *end;
    }
    while (position < text.size() && count <= stopAfter) {
        if (!isCueMark(text[position])) {
            ++position;
            continue;
        }
        std::size_t wordStart = position + 1;
        while (wordStart < text.size() && text::isWhitespace(text::codePointAt(text, wordStart)))
            wordStart = text::nextCodePointIndex(text, wordStart);
        if (const std::optional<std::size_t> end = cueWordEnd(text, wordStart)) {
            ++count;
            position = *end;
        } else {
            // A newline inside the white space would reach the same word and fail the same way.
            position = wordStart;
        }
    }
    return count;
}

std::u16string remove(std::u16string_view text, bool capitalizeFirst, FormatEdits& edits)
{
    if (isOverLimit(text))
        return std::u16string(text);
    if (fillerCueCount(text, maximumCues) > maximumCues)
        return std::u16string(text);

    std::u16string result = removeConjunctionRuns(text);
    for (int pass = 0; pass < maximumTokenPasses; ++pass) {
        std::u16string next = removeTokenFillers(result, capitalizeFirst);
        const bool settled = next == result;
        result = std::move(next);
        if (settled)
            break;
    }

    if (result == text || wordCount(result) < 2)
        return std::u16string(text);
    edits.push_back(FormatEdit{std::u16string(ruleIdentifier), std::u16string(text), result});
    return result;
}

} // namespace sayloft::SpokenFillers
