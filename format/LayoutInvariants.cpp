#include "format/LayoutInvariants.h"

#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

#include <algorithm>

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

std::vector<std::u16string_view> numberSpellings(std::u16string_view text)
{
    std::vector<std::u16string_view> spellings;
    for (const RegexMatch& match : regex::allMatches(numberRegex(), text))
        spellings.push_back(substring(text, match.range()));
    return spellings;
}

} // namespace

std::vector<std::u16string> layoutWords(std::u16string_view text)
{
    std::vector<std::u16string> words;
    for (const RegexMatch& match : regex::allMatches(wordRegex(), text))
        words.push_back(text::replacingAll(text::lowercased(substring(text, match.range())), u"\u2019", u"'"));
    return words;
}

std::optional<std::u16string> layoutInvariantFailure(std::u16string_view before, std::u16string_view after)
{
    if (after.empty())
        return std::u16string(emptyLayoutReason);
    if (layoutWords(before) != layoutWords(after))
        return std::u16string(changedWordSequenceReason);
    if (numberSpellings(before) != numberSpellings(after))
        return std::u16string(changedNumberSpellingReason);
    if (std::count(before.begin(), before.end(), u'?') != std::count(after.begin(), after.end(), u'?'))
        return std::u16string(changedQuestionCountReason);
    return std::nullopt;
}

} // namespace sayloft::DeterministicFormat
