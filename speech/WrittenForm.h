#pragma once
// The recogniser's words in written form, as a writing recogniser gives them: sentences with a
// capital and a full stop or question mark, commas at the pauses inside them, capitals for "I",
// names, weekdays and months, numbers in digits where a writer uses them, and the cues the
// layout rules read: commas after sequence words, counted and lettered items, a greeting, and a
// closing in a sentence of its own. Beyond numbers and a running count's homophones ("number to"
// between "number one" and "number three"), only capitals and marks after words are added: the
// words, their order and their letters never change, no mark comes first or twice in a row, and
// spoken addresses get neither. Pure function over an immutable name list; any thread, no blocking.
#include "speech/ProperNounList.h"
#include "platform/WordSegment.h"

#include <string>
#include <vector>

namespace sayloft::WrittenForm {

// The written text of the words (empty for none), single spaces between them.
std::string compose(const std::vector<WordSegment>& words, const ProperNounList& names);

} // namespace sayloft::WrittenForm
