#pragma once
// The greeting and closing of a dictated message, as a writer marks them: a greeting at the
// start ("hi maria", "good morning everyone") ends with a comma; a closing phrase at the end
// ("best regards tom", "have a good weekend sam", "thanks") starts its own sentence, takes a comma
// before the name after it, and the name its capital. A closing word inside a sentence ("thanks
// to the team", "I hope you have a good weekend") and a common word after a greeting ("hey look")
// are left alone. Pure function over an immutable name list; any thread.
#include "speech/CueMarks.h"
#include "speech/ProperNounList.h"

#include <string>
#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

// The closing phrases the cue knows, as spoken ("best regards", "have a good weekend").
std::vector<std::string> closingPhrases();

CueMarks emailCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords,
    const ProperNounList& names, CueMarks cues);

} // namespace sayloft::WrittenForm
