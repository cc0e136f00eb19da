#pragma once
// A range of UTF-16 code units, the unit in which the formatter's regular expressions report matches.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft {

struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }

    // The two share at least one code unit; ranges that only touch do not intersect.
    bool intersects(const TextRange& other) const
    {
        return std::max(location, other.location) < std::min(end(), other.end());
    }

    bool operator==(const TextRange&) const = default;
};

using TextRanges = std::vector<TextRange>;

// Whether range shares a code unit with any of the spans.
inline bool intersectsAny(const TextRange& range, const TextRanges& spans)
{
    return std::any_of(spans.begin(), spans.end(), [&](const TextRange& span) { return span.intersects(range); });
}

// The text of the range, clamped to the text.
inline std::u16string_view substring(std::u16string_view text, const TextRange& range)
{
    if (range.location >= text.size())
        return {};
    return text.substr(range.location, std::min(range.length, text.size() - range.location));
}

} // namespace sayloft
