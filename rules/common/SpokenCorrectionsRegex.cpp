#include "rules/common/SpokenCorrectionsRegex.h"

#include "text/RegexCache.h"
#include "text/RegexMatch.h"

namespace sayloft::SpokenCorrections {

const icu::RegexPattern* regex(std::u16string_view pattern)
{
    return DeterministicFormat::regex(pattern);
}

bool contains(const icu::RegexPattern* pattern, std::u16string_view text)
{
    return regex::hasMatch(pattern, text);
}

bool contains(std::u16string_view pattern, std::u16string_view text)
{
    return regex::hasMatch(pattern, text);
}

} // namespace sayloft::SpokenCorrections
