#pragma once
// The capitals a cue decided: a name signing a closing ("Best regards, Tom"), a greeting's name,
// a lettered item ("A, pack the car"). Only the first letter's case changes, or the word list's
// spelling where it folds to the same letters ("McDonald"). Pure function; any thread.
#include "speech/ProperNounList.h"

#include <string>
#include <vector>

namespace sayloft::WrittenForm {

std::vector<std::string> cueCapitals(std::vector<std::string> written, const std::vector<bool>& capitals, const ProperNounList& names);

} // namespace sayloft::WrittenForm
