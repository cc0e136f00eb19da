#pragma once
// A spoken "new paragraph" ends the sentence before it, as a writer puts it ("We agreed on the
// budget. New paragraph the next steps ..."): the formatter turns the words into the break, and the
// sentence before it keeps its full stop. Left alone where the words are a noun ("a new paragraph",
// "new paragraph of"), after a mark the speaker says ("period new paragraph"), and inside a
// spoken address. Pure function; any thread.
#include "speech/CueMarks.h"

#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

CueMarks spokenBreakCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords, CueMarks cues);

} // namespace sayloft::WrittenForm
