#pragma once
// The one loop by which the formatter's rewriting rules change a text: find every match of the
// rule's pattern, leave protected spans alone, and record one edit per change. Pure and
// re-entrant; any thread (the pattern comes from the shared, locked regex cache).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rules/FormatEdit.h"
#include "text/RegexMatch.h"

namespace sayloft::DeterministicFormat {

// Given one match and the text the matches were found in, the replacement for the match, or
// nothing to leave it alone.
using MatchReplacement = std::function<std::optional<std::u16string>(const RegexMatch& match, std::u16string_view source)>;

// Visits the matches of pattern over the whole text from the last to the first. A match that
// intersects a protected span, for which replacement gives nothing, or whose replacement equals
// the matched text is skipped; every other match is replaced and one edit (rule, matched text,
// replacement) is appended, so the edits come in the order the matches were visited. A pattern
// that does not compile changes nothing.
std::u16string replaceMatches(std::u16string_view text, std::u16string_view pattern, std::u16string_view rule,
    const MatchReplacement& replacement, FormatEdits& edits);

} // namespace sayloft::DeterministicFormat
