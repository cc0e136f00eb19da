#include "format/ReplacementLoop.h"

#include "format/LayoutTokens.h"
#include "text/DictationTextSafety.h"
#include "text/RegexCache.h"

#include <vector>

namespace sayloft::DeterministicFormat {

std::u16string replaceMatches(std::u16string_view text, std::u16string_view pattern, std::u16string_view rule,
    const MatchReplacement& replacement, FormatEdits& edits)
{
    const icu::RegexPattern* compiled = regex(pattern);
    if (!compiled)
        return std::u16string(text);
    const std::vector<RegexMatch> matches = regex::allMatches(compiled, text);
    if (matches.empty())
        return std::u16string(text);
    const TextRanges spans = DictationTextSafety::protectedRanges(text);

    // Each replacement is decided on the source text alone, and matches never overlap, so the
    // changes are chosen from the last match to the first (the order of the edits) and then
    // written in one forward pass instead of shifting the tail of the text once per change.
    struct Change {
        TextRange range;
        std::u16string replacement;
    };
    std::vector<Change> changes;
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        const TextRange range = match->range();
        if (intersectsSortedSpans(range, spans))
            continue;
        std::optional<std::u16string> replaced = replacement(*match, text);
        if (!replaced)
            continue;
        const std::u16string_view matched = substring(text, range);
        if (*replaced == matched)
            continue;
        edits.push_back(FormatEdit{std::u16string(rule), std::u16string(matched), *replaced});
        changes.push_back(Change{range, std::move(*replaced)});
    }

    std::u16string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        result.append(text.substr(copied, change->range.location - copied));
        result.append(change->replacement);
        copied = change->range.end();
    }
    result.append(text.substr(copied));
    return result;
}

} // namespace sayloft::DeterministicFormat
