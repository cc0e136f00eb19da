#pragma once
// Clause analysis: does a sentence that opens with a condition word ("if", "when", …) already
// carry its own main clause ("If it rains we will stay in."), or is it only an introductory
// clause the recogniser cut off ("If you get a chance.")?
#include "rules/repair/SentenceRepairHelpers.h"
#include "rules/repair/SentenceRepairPhraseList.h"

namespace sayloft::SentenceRepair {

// Every subordinator plus "and", "or", "nor", "whether", "what", "how", "why", "whom", "whose".
const WordSet& clauseLinkWords();
// "think", "know", "say", "tell", "ask", … with their forms.
const WordSet& reportVerbWords();

// True when the conditional sentence opening at the condition opener p is complete: a question
// or exclamation mark, two or more tokens after its first comma, or a main clause in its body.
bool isCompleteConditionalSentence(Index p, const Tokens& tokens);
// True when the body after the opener at p holds a main clause of its own.
bool hasMainClauseAfterCondition(Index p, const Tokens& tokens);
// True when a lower-case command follows a finite clause in the body ("If the printer jammed
// call the help desk"). bodyWords are the body's word keys, bodyTokens its tokens as they stand.
bool hasImperativeAfterClause(const Words& bodyWords, const Words& bodyTokens, const WordSet& linkWords,
    const WordSet& reportVerbs);
// True when "that" at index i of the body words opens a relative clause ("the file that we need").
bool isRelativeThat(Index i, const Words& bodyWords);

} // namespace sayloft::SentenceRepair
