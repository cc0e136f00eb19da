#pragma once
// The formatter's process-wide cache of compiled regular expressions, keyed by pattern text.
#include <memory>
#include <string_view>

#include <unicode/regex.h>

namespace sayloft {

// Compiles an ICU pattern with no flags (flags such as "(?i)" stand inside the pattern);
// nullptr when it does not compile.
std::unique_ptr<icu::RegexPattern> compilePattern(std::u16string_view pattern);

namespace DeterministicFormat {

// The compiled pattern, or nullptr when it does not compile. A pattern is compiled at most
// once, under the cache's lock; a failure is not stored, so a later call tries again. The
// pattern lives until the process ends and may be shared by any number of threads; each use
// makes its own matcher (see format/RegexMatch.h).
const icu::RegexPattern* regex(std::u16string_view pattern);

} // namespace DeterministicFormat
} // namespace sayloft
