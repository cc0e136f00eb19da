#pragma once
// The whitespace-separated tokens the break planners and the break renderer count, and the
// small per-token facts both read. Pure functions and a read-only value; any thread.
#include <cstddef>
#include <string>
#include <string_view>

#include "text/TextRange.h"

namespace sayloft::DeterministicFormat {

// "\S+": a token is a maximal run of non-whitespace characters.
inline constexpr std::u16string_view nonSpacePattern = u"\\S+";

// The tokens of a text in order, numbered from 0, as UTF-16 ranges. Empty when the text has
// none or the pattern cannot be obtained from the cache.
TextRanges layoutTokenRanges(std::u16string_view text);

// A text and its tokens. The text must outlive the value.
struct LayoutTokens {
    std::u16string_view text;
    TextRanges ranges;

    explicit LayoutTokens(std::u16string_view source)
        : text(source)
        , ranges(layoutTokenRanges(source))
    {
    }

    std::size_t size() const { return ranges.size(); }
    // Token i as written; empty past the end.
    std::u16string_view token(std::size_t i) const { return i < ranges.size() ? substring(text, ranges[i]) : std::u16string_view{}; }
    // The text between token i - 1 and token i (1 <= i < size()).
    std::u16string_view gapBefore(std::size_t i) const;
    bool gapBeforeHasLineFeed(std::size_t i) const;
    // The offset at which token i - 1 ends.
    std::size_t boundaryOffset(std::size_t i) const { return ranges[i - 1].end(); }
};

// Whether the range shares a code unit with one of the spans, which are sorted by location and
// do not overlap (as protected spans are). Logarithmic in the number of spans.
bool intersectsSortedSpans(const TextRange& range, const TextRanges& spans);
// Whether the offset lies strictly inside one of the sorted spans (start < offset < end).
bool liesInsideSortedSpans(std::size_t offset, const TextRanges& spans);

} // namespace sayloft::DeterministicFormat
