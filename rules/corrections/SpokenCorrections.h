#pragma once
// Resolves explicit spoken self-corrections in a finished transcript: when the speaker says a
// value, a correction cue ("no wait", "sorry", "I mean", "make that" ...) and a new value, only
// the new value remains ("Meet me Monday. No wait, meet me Tuesday." -> "Meet me Tuesday.").
#include <cstddef>
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"
#include "rules/literals/SpokenNumberWords.h"

namespace sayloft::SpokenCorrections {

// Texts longer than this many characters (grapheme clusters) are returned unchanged.
inline constexpr std::size_t maximumCharacters = 8000;
// Texts with more cue phrases than this are returned unchanged.
inline constexpr int maximumCues = 80;
// At most this many passes of all rules.
inline constexpr int maximumPasses = 8;
// Match attempts shared by all rules of one pass.
inline constexpr int passMatchBudget = 3000;

// The text with its self-corrections resolved; one edit is appended per change, in order.
// Never fails: at every limit the input comes back unchanged. With capitalizeFirst, a
// correction that leaves a lower-case first letter where the input had a capital restores it.
std::u16string apply(std::u16string_view text, bool capitalizeFirst, FormatEdits& edits);

// True when the words ask to be taken literally (quoted, reported, named or dictated words),
// so that no correction applies to what follows them.
bool isLiteralContext(std::u16string_view text);

} // namespace sayloft::SpokenCorrections
