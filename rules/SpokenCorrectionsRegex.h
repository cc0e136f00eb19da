#pragma once
// The self-correction rules' shared cache of compiled patterns, keyed by pattern text.
#include <string>
#include <string_view>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace sayloft::SpokenCorrections {

// The compiled pattern (no flags), or nullptr when it does not compile. Compiled patterns
// live until the process ends; a failure is not remembered, so the next call tries again.
// Safe from any thread; the returned pattern is shared, its matchers never are.
const icu::RegexPattern* regex(const std::u16string& pattern);

// A read-only ICU view of UTF-16 text; the text must outlive the view.
inline icu::UnicodeString icuView(std::u16string_view text)
{
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

// Whether the pattern finds a match anywhere in the text; false for a missing pattern.
bool contains(const icu::RegexPattern* pattern, std::u16string_view text);
// The same, compiling the pattern through the cache.
bool contains(const std::u16string& pattern, std::u16string_view text);

} // namespace sayloft::SpokenCorrections
