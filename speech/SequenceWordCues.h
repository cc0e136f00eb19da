#pragma once
// Sequence words that open a step ("First, back up the database. Second, run the migration.
// Finally, restart the server."): a comma after a sentence-opening "first" ... "fifth",
// "finally" or "lastly" that a clause follows, and, once a series has begun, a sentence end
// before each later step ("next", "then", "after that" included) where the speaker paused. A
// sequence word inside a sentence ("the first option", "I came second") is left alone.
// Pure function; any thread.
#include "speech/CueMarks.h"

#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

CueMarks sequenceWordCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords, CueMarks cues);

} // namespace sayloft::WrittenForm
