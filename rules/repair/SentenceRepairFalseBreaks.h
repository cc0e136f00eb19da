#pragma once
// False sentence breaks: where the recogniser closed a sentence at a mere pause ("I left the
// keys on the table. In the kitchen."), the period becomes a comma or goes, and the next word
// is lower-cased.
#include "rules/repair/SentenceRepairHelpers.h"

namespace sayloft::SentenceRepair {

// "especially", "particularly", … "chiefly".
const WordSet& focusAdverbWords();

// The repaired list; same length, only tokens at repaired positions replaced (in the list it is
// given).
Tokens repairFalseSentenceBreaks(Tokens tokens);

// A sign-off such as "From Anna and Tom": "from" or "with" at index, followed only by
// capitalised words and "and"/"&" to the end of the list.
bool isSenderAttribution(Index index, const Tokens& tokens);

} // namespace sayloft::SentenceRepair
