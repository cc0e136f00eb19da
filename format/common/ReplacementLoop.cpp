/*
 * Runs a rewrite rule in two stages: applyReplacementRule collects the accepted changes against
 * the untouched input, and replacingRanges then splices them in together. Ranges and callbacks
 * therefore refer to the original text throughout, and no replacement is searched again.
 */
#include "format/common/ReplacementLoop.h"

#include "format/common/LayoutTokens.h"
#include "text/DictationTextSafety.h"
#include "text/RegexCache.h"

#include <algorithm>

namespace sayloft::DeterministicFormat {

std::u16string applyReplacementRule(std::u16string_view text, std::u16string_view pattern, std::u16string_view rule,
    const ReplacementFunction& replacement, FormatEdits& edits)
{
    const icu::RegexPattern* compiled = regex(pattern);
    if (compiled == nullptr)
        return std::u16string(text);
    const std::vector<RegexMatch> matches = regex::allMatches(compiled, text);
    // Most rules find nothing in most texts; the spans of a changed text are costly to compute.
    if (matches.empty())
        return std::u16string(text);
    const TextRanges spans = DictationTextSafety::protectedRanges(text);

    // Visited last to first, as the edits record them; the text is rebuilt once at the end.
    std::vector<RangeReplacement> changes;
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        const TextRange range = match->range();
        if (intersectsSortedSpans(range, spans))
            continue;
        std::optional<std::u16string> after = replacement(*match, text);
        if (!after)
            continue;
        const std::u16string_view before = substring(text, range);
        if (*after == before)
            continue;
        // The edit copies the replacement before the next line moves it away, so these two steps
        // must keep their order.
        edits.push_back(FormatEdit{std::u16string(rule), std::u16string(before), *after});
        changes.push_back(RangeReplacement{range, std::move(*after)});
    }
    // The changes were gathered last to first, but replacingRanges needs them ascending.
    std::reverse(changes.begin(), changes.end());
    return replacingRanges(text, changes);
}

std::u16string replacingRanges(std::u16string_view source, const std::vector<RangeReplacement>& ascending)
{
    std::u16string result;
    result.reserve(source.size() + 16 * ascending.size());
    std::size_t copied = 0;
    for (const RangeReplacement& change : ascending) {
        // The clamps keep copied <= start <= end <= source.size(), so no substr length wraps below
        // zero. A range 2-5 following one of 0-3 would be cut to 3-5.
        const std::size_t start = std::clamp(change.range.location, copied, source.size());
        const std::size_t end = std::clamp(change.range.end(), start, source.size());
        result.append(source.substr(copied, start - copied));
        result += change.replacement;
        copied = end;
    }
    // Copies what follows the last change, or the whole source when there are no changes.
    result.append(source.substr(copied));
    return result;
}

} // namespace sayloft::DeterministicFormat
