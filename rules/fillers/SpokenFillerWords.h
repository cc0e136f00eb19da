#pragma once
// Word sets of the spoken-filler rules. The remover judges a "like" or "you know" by the words
// around it, looked up by their filler key (SpokenFillers::wordKey: lower case, ASCII apostrophe,
// edge punctuation trimmed). functionWords and correctionCueWords are read by the tidy pass too.
// Every set is built once on first use (thread-safe) and lives for the process.
#include "text/WordSet.h"

namespace sayloft::SpokenFillers {

// 114 function words and hedging adverbs, lower case.
const WordSet& functionWords();
// Words that open a spoken self-correction ("no", "wait", "actually", ...).
const WordSet& correctionCueWords();

// Object pronouns, "like" and degree or hedge adverbs: before "like" they are no function word.
const WordSet& objectAndHedgeWords();
// Forms of "be" and of seem, look, feel, sound, taste, smell: after them "like" compares.
const WordSet& copulaAndPerceptionVerbs();
// Interjections and answer words.
const WordSet& interjectionWords();
// Subject pronouns and their contractions, "there", "here", indefinite persons.
const WordSet& subjectWords();
const WordSet& demonstrativeWords();
const WordSet& questionWords();
// Prepositions, determiners, modals and auxiliaries: words that need a following word.
const WordSet& continuationWords();
const WordSet& finiteVerbs();
// Verbs that make a clause: its own words, finiteVerbs and copulaAndPerceptionVerbs.
const WordSet& clauseVerbs();
const WordSet& conjunctionWords();
// A repeated restart may be cut only when its last word is one of these.
const WordSet& repeatableFunctionWords();
// Words lower-cased when a conjunction run ("so like,") before them is removed.
const WordSet& lowercaseAfterConjunctionWords();
// Words that can open the subject of a question: its own words, subjectWords and demonstrativeWords.
const WordSet& nounPhraseStartWords();
// Personal subject pronouns.
const WordSet& subjectPronouns();
const WordSet& prepositionAndDeterminerWords();
const WordSet& timeAndMannerWords();
// Words that form a tag question after a comma ("..., right?").
const WordSet& tagQuestionWords();
const WordSet& auxiliaryVerbs();
// "don't", "doesn't", "didn't".
const WordSet& negatedDoWords();

} // namespace sayloft::SpokenFillers
