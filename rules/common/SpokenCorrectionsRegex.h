#pragma once
// The self-correction rules' names for the formatter's shared pattern cache and matching.
#include <string_view>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace sayloft::SpokenCorrections {

// The compiled pattern (no flags), or nullptr when it does not compile: the formatter's
// process-wide cache (DeterministicFormat::regex), so safe from any thread; the returned
// pattern is shared, its matchers never are.
const icu::RegexPattern* regex(std::u16string_view pattern);

// A read-only ICU view of UTF-16 text; the text must outlive the view.
inline icu::UnicodeString icuView(std::u16string_view text)
{
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

// Whether the pattern finds a match anywhere in the text; false for a missing pattern.
bool contains(const icu::RegexPattern* pattern, std::u16string_view text);
// The same, compiling the pattern through the cache.
bool contains(std::u16string_view pattern, std::u16string_view text);

} // namespace sayloft::SpokenCorrections
