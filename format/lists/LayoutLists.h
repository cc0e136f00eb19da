#pragma once
// The list-layout step of the format level: spoken topic changes, spoken sequences and ordinal
// topic lists, in that order, each writing its breaks into the text as "\n" and "\n\n".
//
// Pure function over the shared regex cache and protected-span memo; any thread.
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"

namespace sayloft::DeterministicFormat {

// blankLine: the tidied text already held a blank line outside protected spans; the speaker laid
// out paragraphs, so the topic-break rules stay out. The edits are extended, never rewritten.
std::u16string layoutLists(std::u16string_view text, bool blankLine, FormatEdits& edits);

} // namespace sayloft::DeterministicFormat
