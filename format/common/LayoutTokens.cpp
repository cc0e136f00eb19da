/*
 * Splits a text into tokens, reads the gaps between them and tests positions against sorted spans.
 * Both span tests share one binary search and then look at a single span, which suffices only
 * while the spans are sorted and do not overlap.
 */
#include "format/common/LayoutTokens.h"

#include "text/RegexCache.h"
#include "text/RegexMatch.h"

#include <algorithm>

namespace sayloft::DeterministicFormat {

TextRanges layoutTokenRanges(std::u16string_view text)
{
    const icu::RegexPattern* pattern = regex(nonSpacePattern);
    if (!pattern)
        return {};
    // One range per word of a long text: no per-match group records.
    return regex::allMatchRanges(pattern, text);
}

std::u16string_view LayoutTokens::gapBefore(std::size_t i) const
{
    if (i == 0 || i >= ranges.size())
        return {};
    const std::size_t from = ranges[i - 1].end();
    return text.substr(from, ranges[i].location - from);
}

bool LayoutTokens::gapBeforeHasLineFeed(std::size_t i) const
{
    return gapBefore(i).find(u'\n') != std::u16string_view::npos;
}

namespace {

// The first span that ends after offset.
TextRanges::const_iterator firstSpanEndingAfter(std::size_t offset, const TextRanges& spans)
{
    // Sorted, disjoint spans also have ascending ends, as the search needs. With spans 5-10 and
    // 20-25, offset 10 yields the second span, since ends are exclusive.
    return std::upper_bound(spans.begin(), spans.end(), offset,
        [](std::size_t value, const TextRange& span) { return value < span.end(); });
}

} // namespace

bool intersectsSortedSpans(const TextRange& range, const TextRanges& spans)
{
    const auto span = firstSpanEndingAfter(range.location, spans);
    // If this span starts at or after the range's end, so do all later ones.
    return span != spans.end() && span->intersects(range);
}

bool liesInsideSortedSpans(std::size_t offset, const TextRanges& spans)
{
    const auto span = firstSpanEndingAfter(offset, spans);
    return span != spans.end() && span->location < offset;
}

} // namespace sayloft::DeterministicFormat
