#pragma once
// Matching a compiled pattern over UTF-16 text: every range is in UTF-16 code units.
//
// Each call makes its own matcher, so a shared pattern may be used from any thread. A null
// pattern (one that did not compile) has no matches. Over a region, "^", "$" and \b treat its
// edges as the ends of the text (ICU's anchoring bounds); ICU's look-behind still sees before it.
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>

#include "text/TextRange.h"

namespace sayloft {

struct RegexMatch {
    // Index 0 is the whole match; a group that did not take part is absent.
    std::vector<std::optional<TextRange>> groups;

    TextRange range() const { return groups.empty() || !groups[0] ? TextRange{} : *groups[0]; }
    std::optional<TextRange> group(std::size_t index) const
    {
        return index < groups.size() ? groups[index] : std::nullopt;
    }
    // The group's text, or empty when the group did not take part.
    std::u16string_view groupText(std::u16string_view text, std::size_t index) const
    {
        const std::optional<TextRange> found = group(index);
        return found ? substring(text, *found) : std::u16string_view{};
    }
};

namespace regex {

// Every match over the whole text, in order (empty matches included, as ICU reports them).
std::vector<RegexMatch> allMatches(const icu::RegexPattern* pattern, std::u16string_view text);
// Every match inside the region.
std::vector<RegexMatch> allMatches(const icu::RegexPattern* pattern, std::u16string_view text, TextRange region);
// The range of every match over the whole text, in order, without its groups: one allocation for
// the whole list, for rules that compare long lists of matches.
std::vector<TextRange> allMatchRanges(const icu::RegexPattern* pattern, std::u16string_view text);
// The first match over the whole text / inside the region.
std::optional<RegexMatch> firstMatch(const icu::RegexPattern* pattern, std::u16string_view text);
std::optional<RegexMatch> firstMatch(const icu::RegexPattern* pattern, std::u16string_view text, TextRange region);
// The number of matches over the whole text, counting stops once it passes stopAfter.
std::size_t numberOfMatches(const icu::RegexPattern* pattern, std::u16string_view text,
    std::size_t stopAfter = std::numeric_limits<std::size_t>::max());
bool hasMatch(const icu::RegexPattern* pattern, std::u16string_view text);
// The pattern matches the whole text.
bool matchesWhole(const icu::RegexPattern* pattern, std::u16string_view text);

// The same, compiling the pattern through the process-wide cache (DeterministicFormat::regex).
std::vector<RegexMatch> allMatches(std::u16string_view pattern, std::u16string_view text);
std::optional<RegexMatch> firstMatch(std::u16string_view pattern, std::u16string_view text);
std::size_t numberOfMatches(std::u16string_view pattern, std::u16string_view text,
    std::size_t stopAfter = std::numeric_limits<std::size_t>::max());
bool hasMatch(std::u16string_view pattern, std::u16string_view text);
bool matchesWhole(std::u16string_view pattern, std::u16string_view text);

// The text with every character that has a meaning in a pattern escaped one by one, so it
// matches itself literally (never \Q...\E, which a text holding "\E" would break).
std::u16string escapedPattern(std::u16string_view text);

} // namespace regex
} // namespace sayloft
