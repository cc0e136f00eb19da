#include "format/LayoutInvariants.h"

#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

#include <algorithm>
#include <functional>

namespace sayloft::DeterministicFormat {
namespace {

const icu::RegexPattern* wordRegex()
{
    static const icu::RegexPattern* const pattern = regex(wordPattern);
    return pattern;
}

const icu::RegexPattern* numberRegex()
{
    static const icu::RegexPattern* const pattern = regex(numberPattern);
    return pattern;
}

// A word as the invariant compares it: lower-cased, curly apostrophes made straight.
std::u16string comparableWord(std::u16string_view word)
{
    return text::replacingAll(text::lowercased(word), u"\u2019", u"'");
}

// Both texts have the same matches in order, compared by `same`. Only the match ranges are
// collected (no per-match allocation), so long texts stay linear and light on the allocator.
template <typename Same>
bool sameMatches(const icu::RegexPattern* pattern, std::u16string_view before, std::u16string_view after, Same same)
{
    const std::vector<TextRange> first = regex::allMatchRanges(pattern, before);
    const std::vector<TextRange> second = regex::allMatchRanges(pattern, after);
    if (first.size() != second.size())
        return false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (!same(substring(before, first[i]), substring(after, second[i])))
            return false;
    }
    return true;
}

} // namespace

std::vector<std::u16string> layoutWords(std::u16string_view text)
{
    std::vector<std::u16string> words;
    for (const TextRange& range : regex::allMatchRanges(wordRegex(), text))
        words.push_back(comparableWord(substring(text, range)));
    return words;
}

std::optional<std::u16string> layoutInvariantFailure(std::u16string_view before, std::u16string_view after)
{
    if (after.empty())
        return std::u16string(emptyLayoutReason);
    // Layout leaves nearly every word exactly as it was: only a word that differs is folded.
    const auto sameWord = [](std::u16string_view a, std::u16string_view b) {
        return a == b || comparableWord(a) == comparableWord(b);
    };
    if (!sameMatches(wordRegex(), before, after, sameWord))
        return std::u16string(changedWordSequenceReason);
    if (!sameMatches(numberRegex(), before, after, std::equal_to<std::u16string_view>{}))
        return std::u16string(changedNumberSpellingReason);
    if (std::count(before.begin(), before.end(), u'?') != std::count(after.begin(), after.end(), u'?'))
        return std::u16string(changedQuestionCountReason);
    return std::nullopt;
}

} // namespace sayloft::DeterministicFormat
