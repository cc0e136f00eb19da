#pragma once
// Points walked through in full sentences ("The first thing is the budget. The second thing is
// the timeline.") each start a line, the first after a blank line; when the list is over, the
// next topic starts a paragraph. Only runs of spaces and tabs are replaced.
//
// Pure function over the shared regex cache and protected-span memo; any thread.
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view ordinalTopicListRule = u"ordinal-topic-list";

// Lays out a run of "the first ... is", "the second ... is", ... sentences that starts at the
// first ordinal and has no gap or repeat; edits "ordinal-topic-list" and "paragraph-after-list".
std::u16string applyOrdinalTopicList(std::u16string_view text, FormatEdits& edits);

} // namespace sayloft::DeterministicFormat
