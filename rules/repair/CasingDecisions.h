#pragma once
// The casing decisions of the tidy pass: which capitalised words in mid-sentence belong to a
// title or name, and which capitalised command verbs were wrongly capitalised.
#include <cstddef>

#include "text/BreakTokens.h"
#include "text/WordSet.h"

namespace sayloft::DeterministicFormat {

// "i" and its contractions, straight and curly apostrophe.
const WordSet& firstPersonWords();
// 135 words whose capitalised form in mid-sentence is lowered.
const WordSet& functionWords();
const WordSet& commandVerbs();
const WordSet& objectPronouns();
// Words that may stand right before a command verb in mid-sentence.
const WordSet& commandLeadWords();
// Verbs after which a comma introduces quoted words.
const WordSet& speechVerbs();

// The capitalised function word at k belongs to a run of capitalised words (a title or name:
// "Tale Of The Lost Key").
bool continuesCapitalizedTitle(std::size_t k, const Tokens& tokens);
// The token at k is a command verb wrongly capitalised in mid-sentence ("and Send me").
bool shouldLowercaseCommandVerb(std::size_t k, const Tokens& tokens);

} // namespace sayloft::DeterministicFormat
