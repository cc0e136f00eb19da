/*
 * Returns an owning copy of the view from each function, so a caller can assign the result back
 * over the very string the view was taken from, as a chain of rules does.
 */
#include "format/PendingLayoutRules.h"

namespace sayloft::DeterministicFormat {

std::u16string applyEmailCommands(std::u16string_view text, FormatEdits&)
{
    return std::u16string(text);
}

std::u16string applySpokenSemicolonList(std::u16string_view text, FormatEdits&)
{
    return std::u16string(text);
}

std::u16string applySpokenNumberList(std::u16string_view text, FormatEdits&)
{
    return std::u16string(text);
}

std::u16string applyAnnouncedLists(std::u16string_view text, FormatEdits&)
{
    return std::u16string(text);
}

std::u16string layoutEmail(std::u16string_view text, FormatEdits&)
{
    return std::u16string(text);
}

} // namespace sayloft::DeterministicFormat
