#pragma once
// The dangling final word: a dictation that stops mid-phrase ("… and send it to the") is not
// closed with a period, except after a capital "A" or an idiom that may end in "of".
#include "rules/repair/SentenceRepairHelpers.h"

namespace sayloft::SentenceRepair {

// 13 keys that cannot end a sentence: articles, conjunctions, "of", possessives.
const WordSet& danglingEndWords();

// The last token is a word that cannot end a sentence (its trailing "." and "…" aside).
bool endsWithDanglingWord(const Tokens& tokens);
// The list with a final "." or "…" removed after a dangling word; same length.
Tokens dropFinalPeriodAfterDanglingWord(Tokens tokens);
// The list ends in "of." closing an idiom ("It's been taken care of.").
bool allowsTrailingOf(const Tokens& tokens);
// Lower-case words ending in " of" read as an idiom whose "of" may end a sentence.
bool isIdiomaticTrailingOf(std::u16string_view text);

} // namespace sayloft::SentenceRepair
