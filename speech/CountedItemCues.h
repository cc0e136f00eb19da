#pragma once
// Items counted aloud set off by commas ("number one, review the budget, number two, hire a
// designer, and number three, book the room"), and lettered items after an announcement ("I need
// two things. A, pack the car, and B, lock the door"). Only a count that runs from one (or "a")
// in step for two items or more is marked; "number two" alone, or a lone "a", stays as said.
// Pure functions; any thread.
#include "speech/CueMarks.h"

#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

CueMarks countedItemCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords, CueMarks cues);

// The letters become capitals ("A", "B"); the announcement ends its sentence.
CueMarks letteredItemCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords, CueMarks cues);

} // namespace sayloft::WrittenForm
