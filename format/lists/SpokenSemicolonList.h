#pragma once
// A dictation that opens with a counted heading and speaks its separators ("Three things colon
// buy milk semicolon call mom semicolon and pay rent. Then relax.") becomes the heading with a
// colon, a blank line, one "- " item per line and the rest of the text as a paragraph.
//
// Pure functions over the shared regex cache and protected-span memo; any thread, never blocks
// beyond those caches' locks.
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view spokenSemicolonListRule = u"explicit-spoken-semicolon-list";

// Rewrites a list of 2 to 6 items whose number matches the heading's count; one
// "explicit-spoken-semicolon-list" edit with the whole text before and after. Anything else
// (no heading at the start, a count that does not match, "semicolon" talked about, an empty
// item, a protected span up to the list's end) comes back unchanged with no edit.
std::u16string applySpokenSemicolonList(std::u16string_view text, FormatEdits& edits);

// One item without its leading "and", its first word capitalised unless it holds a capital
// already ("iPhone"), and closed by `closingMark` unless it ends in ".", "?" or "!". The last
// item keeps the "?" or "!" that ended the spoken list.
std::u16string cleanSemicolonListItem(std::u16string_view item, char16_t closingMark = u'.');

} // namespace sayloft::DeterministicFormat
