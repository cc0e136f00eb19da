/*
 * Runs the list rules as a chain: each takes the text the one before it returned and is handed the
 * same edit list, so later rules see breaks already written.
 */
#include "format/lists/LayoutLists.h"

#include "format/lists/OrdinalTopicList.h"
#include "format/lists/SequenceLists.h"
#include "format/lists/TopicBreaks.h"

namespace sayloft::DeterministicFormat {

std::u16string layoutLists(std::u16string_view text, bool blankLine, FormatEdits& edits)
{
    std::u16string result(text);
    if (!blankLine) {
        result = applyExplicitTopicBreak(result, edits);
        result = applyFinalTopicBreak(result, edits);
    }
    result = applySpokenSequenceLists(result, edits);
    return applyOrdinalTopicList(result, edits);
}

} // namespace sayloft::DeterministicFormat
