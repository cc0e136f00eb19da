#pragma once
// Items counted aloud ("number one, buy milk, number two, call mom." or "1st, ..., 2nd, ...")
// become a numbered list, one item per line; the words before the list become a lead-in
// paragraph closed by a colon, and the text after the last item a paragraph of its own.
//
// Pure functions over the shared regex cache and protected-span memo; any thread, never blocks
// beyond those caches' locks.
#include <cstddef>
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view spokenNumberListRule = u"spoken-number-list";

// An item that asks something: a question word or auxiliary first, but not "how to ...".
inline constexpr std::u16string_view numberedItemQuestionPattern =
    u"(?i)^(?:what|how|why|when|where|who|which|whose|is|are|am|was|were|can|could|would|should|will|do|does|did|have|has"
    u"|had|may|might)\\b(?![ \\t]+to\\b)";

// Rewrites the first run of markers counting from one without a gap or a change of form; one
// "spoken-number-list" edit with the whole text before and after. A text with no such run, an
// item without letters or a protected span inside the list comes back unchanged with no edit.
std::u16string applySpokenNumberList(std::u16string_view text, FormatEdits& edits);

// "<index + 1>. <item>": the item's first character upper-cased, and "?" (when it matches
// questionPattern) or "." added unless it already ends in ".", "?" or "!".
std::u16string formatNumberedItem(std::size_t index, std::u16string_view text, std::u16string_view questionPattern);

} // namespace sayloft::DeterministicFormat
