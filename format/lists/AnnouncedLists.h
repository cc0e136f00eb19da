#pragma once
// A list announced with its count and dictated with spoken capital letters ("I need three
// things: A, milk, B, eggs, and C, bread.") gets one lettered item per line after a blank line;
// the sentence that ends the last item, or a closing summary sentence ("These ...", "All of
// those ..."), then starts a paragraph.
//
// Pure function over the shared regex cache and protected-span memo; any thread, never blocks
// beyond those caches' locks.
#include <span>
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view letterListRule = u"letter-list";

// Lays out the first announced lettered list of the text: edits "letter-list" (one per marker,
// last item first), then "paragraph-after-list" or "list-summary-break" for the break after it
// and "list-summary-break" for each later summary sentence. A text without a qualifying list
// (count, letters and separators all in step) comes back unchanged with no edit.
std::u16string applyAnnouncedLists(std::u16string_view text, FormatEdits& edits);

// The words that announce such a list: a count ("two" ... "six", or digits) and then one of these
// nouns ("three things").
std::span<const std::u16string_view> announcementCountWords();
std::span<const std::u16string_view> announcementNouns();

} // namespace sayloft::DeterministicFormat
