#pragma once
// The loop every find-and-rewrite rule of the format level runs: all matches of the rule's
// pattern over the text as it came in, visited from the last to the first, a match that shares a
// code unit with a protected span skipped, and one edit appended per match that changed.
//
// Pure; any thread. The compiled pattern comes from the shared regex cache.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/common/FormatEdit.h"
#include "text/RegexMatch.h"
#include "text/TextRange.h"

namespace sayloft::DeterministicFormat {

// Gives the replacement of one match found in `source`, or nothing to leave the match alone.
using ReplacementFunction = std::function<std::optional<std::u16string>(const RegexMatch& match, std::u16string_view source)>;

// The text with every accepted match replaced. A pattern that does not compile changes nothing.
// Edits are appended from the last match to the first; before = the matched text, after = the
// replacement; a replacement equal to the matched text is no change and adds no edit.
std::u16string applyReplacementRule(std::u16string_view text, std::u16string_view pattern, std::u16string_view rule,
    const ReplacementFunction& replacement, FormatEdits& edits);

// One replacement of a range of a source text.
struct RangeReplacement {
    TextRange range;
    std::u16string replacement;
};

// The source with each range replaced; the ranges are in ascending order and do not overlap.
// Builds the result in one pass, so a rule with many changes stays linear in the text's length.
std::u16string replacingRanges(std::u16string_view source, const std::vector<RangeReplacement>& ascending);

} // namespace sayloft::DeterministicFormat
