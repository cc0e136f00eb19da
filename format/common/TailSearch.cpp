#include "format/common/TailSearch.h"

#include "text/RegexMatch.h"

#include <unicode/uchar.h>

namespace sayloft::DeterministicFormat {

bool hasMatchAtEnd(const icu::RegexPattern* pattern, std::u16string_view text, std::size_t longestMatch)
{
    // Every character "\s" can match has the White_Space property (all of them are in the BMP).
    std::size_t end = text.size();
    while (end > 0 && u_isUWhiteSpace(text[end - 1]))
        --end;
    // A match starts at least one unit after `start`, so a "\b" at its start still sees the unit
    // before it, which the region keeps.
    if (end <= longestMatch + 1)
        return regex::hasMatch(pattern, text);
    const std::size_t start = end - longestMatch - 1;
    return regex::firstMatch(pattern, text, TextRange { start, text.size() - start }).has_value();
}

} // namespace sayloft::DeterministicFormat
