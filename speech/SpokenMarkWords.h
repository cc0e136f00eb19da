#pragma once
// Marks the speaker says as words ("comma", "period"): the formatter writes them, so a cue
// puts no mark of its own beside one ("the plan colon first comma book the room" keeps its
// words unmarked). Pure function; any thread.
#include "speech/WordLists.h"

#include <array>
#include <string_view>

namespace sayloft::WrittenForm {

inline bool isSpokenMark(std::string_view word)
{
    static constexpr std::array<std::string_view, 4> marks { "comma", "period", "colon", "semicolon" };
    return isOneOf(word, marks);
}

} // namespace sayloft::WrittenForm
