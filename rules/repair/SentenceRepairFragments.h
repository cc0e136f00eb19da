#pragma once
// Fragment tests: are the words after a period only a phrase ("In the kitchen.") that belongs
// to the sentence before, or a sentence of their own ("In fact we should go.")?
#include "rules/repair/SentenceRepairHelpers.h"
#include "rules/repair/SentenceRepairPhraseList.h"

namespace sayloft::SentenceRepair {

// 32 set phrases that may open a sentence of their own ("in fact", "for example", "by the way").
const WordSet& standalonePhrases();

// The words from i to their period form a short phrase (2 to 8 words) without a clause.
bool isPrepositionalFragment(Index i, const Tokens& tokens);
// The same for the phrase after the focus adverb at i (up to 14 words, and an optional
// subordinate clause at its end: "Especially when it rains.").
bool isFocusFragment(Index i, const Tokens& tokens);
// Whether word keys show any sign of a clause (a subject, a finite verb, an object pronoun, …).
bool hasClauseSignal(const Words& words);

} // namespace sayloft::SentenceRepair
