#pragma once
// Word sets of the spoken-filler rules that the tidy pass also reads.
#include "format/WordSet.h"

namespace sayloft::SpokenFillers {

// 114 function words and hedging adverbs, lower case.
const WordSet& functionWords();
// Words that open a spoken self-correction ("no", "wait", "actually", ...).
const WordSet& correctionCueWords();

} // namespace sayloft::SpokenFillers
