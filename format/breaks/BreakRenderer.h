#pragma once
// Writes a break plan into its text, changing nothing but the whitespace between tokens, and
// refuses a plan that does not fit the text. Pure and re-entrant; any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft::DeterministicFormat {

// An index outside 1 ..< the number of tokens, or an index twice in one list.
inline constexpr std::u16string_view invalidBreakIndexReason = u"invalid-break-index";
// The rendered text lost, gained or moved a non-whitespace character.
inline constexpr std::u16string_view rendererInvariantFailedReason = u"renderer-invariant-failed";

struct RenderedBreaks {
    std::u16string text;
    // Absent when the plan was rendered; on failure text is the given text, unchanged.
    std::optional<std::u16string> failureReason;
};

// Each gap before a paragraph break gets at least two line feeds, before a line break at least
// one; a gap that already holds enough is copied unchanged, so dictated breaks are never reduced.
// Leading and trailing whitespace is kept.
RenderedBreaks renderBreaks(const std::vector<int>& paragraphBreaks, const std::vector<int>& lineBreaks, std::u16string_view text);

} // namespace sayloft::DeterministicFormat
