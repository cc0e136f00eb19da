#pragma once
// Spoken sequences ("First, ... Second, ... Finally, ..." or "One, ... Two, ... Three, ...") get
// one item per line, the first after a blank line; the next topic and any closing summary
// sentence ("These ...", "All of these ...") start a paragraph. Only whitespace changes, and a
// comma-less item ("Third we") gains its comma.
//
// Pure functions over the shared regex cache and protected-span memo; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"
#include "text/RegexMatch.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view enumeratedListRule = u"enumerated-list";
inline constexpr std::u16string_view listSummaryBreakRule = u"list-summary-break";

// Lays out the spoken sequences of the text: the request is analysed once, then one pass for the
// ordinal words and one for the number words; edits "enumerated-list", "paragraph-after-list"
// and "list-summary-break".
std::u16string applySpokenSequenceLists(std::u16string_view text, FormatEdits& edits);

// The first sentence is a plain list request: after the announcement ("Give me three things")
// nothing follows but a "for ..." / "with ..." / "that includes ..." phrase without commas,
// and no source ("according to ...") is named.
bool isPlainListRequest(const std::optional<RegexMatch>& announcement, std::u16string_view firstSentence);

// The one count stated in the last sentence before the first item ("There are four steps."),
// or nothing when none or several are stated.
std::optional<int64_t> countStatedBefore(const RegexMatch& firstItem, std::u16string_view text);

// The line feeds of the text, in a string of its own (its length is their number).
std::u16string newlines(std::u16string_view text);

// Replaces by "\n\n" every match of the pattern that starts at or after the end of `after` and
// touches no protected span, from the last to the first; a match that already is "\n\n" stays.
void insertBreaks(std::u16string_view pattern, std::u16string& text, std::u16string_view rule, FormatEdits& edits,
    const RegexMatch& after);

} // namespace sayloft::DeterministicFormat
