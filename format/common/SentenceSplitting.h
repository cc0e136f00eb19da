#pragma once
// Where a sentence really ends, and whether the sentence after a list item still belongs to it:
// the list layouts use these to put items on lines of their own and to start a paragraph after
// the list. Text is one string with "\n" line breaks and "\n\n" paragraph breaks; offsets are
// UTF-16 code units.
//
// Pure functions over the shared regex cache and protected-span memo; any thread, never blocks
// beyond those caches' locks.
#include <optional>
#include <string>
#include <string_view>

#include "text/TextRange.h"

namespace sayloft::DeterministicFormat {

// The gap after a list that starts a new topic becomes "\n\n" under this rule.
inline constexpr std::u16string_view paragraphAfterListRule = u"paragraph-after-list";

// One whitespace-separated word ends a sentence: it ends in "!" or "?", or in a "." that is not
// an abbreviation's (closing quotes and brackets trimmed first; "…" never ends one).
bool endsSentence(std::u16string_view word);

// Some word of the stretch other than its last ends a sentence.
bool hasSentenceEndBeforeLastWord(std::u16string_view stretch);

// The sentence at the start of `rest` (which runs to the end of the whole text) still belongs to
// the list item before it. A complete list keeps only reference starts and non-question "When "
// clauses; an open one also keeps connectives, sequence markers and its next ordinal word.
bool continuesItem(std::u16string_view rest, bool listComplete, std::optional<std::u16string_view> nextOrdinal);

// The whitespace gap after `from` at which the last list item ends and a new topic begins, or
// nothing. Only the first sentence start after `from` is considered.
std::optional<TextRange> nextSentenceBreak(std::u16string_view text, std::size_t from, bool listComplete,
    std::optional<std::u16string_view> nextOrdinal);

} // namespace sayloft::DeterministicFormat
