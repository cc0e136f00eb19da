#pragma once
// The full sentence-repair pass for a transcript: split domain names rejoined, cut-off
// introductory clauses merged, false sentence ends removed from running speech (a hesitation
// ellipsis, a period after "the", before a lower-case word, before a continuing "when …" clause,
// between a house number and its street), false breaks repaired and a dangling final period
// dropped.
#include "rules/repair/SentenceRepairHelpers.h"

namespace sayloft::SentenceRepair {

// "the", "a", "an", "your", "my", "our", "their", "let's", "if": a period after them is false.
const WordSet& unfinishedEndWords();
// Subordinating words that may continue the sentence before a period.
const WordSet& clauseOpenerWords();
// "street", "drive", "avenue", … "way".
const WordSet& streetTypeWords();
// Pronouns and possessives that are never a place or street name.
const WordSet& personalPronounWords();

// Every step in order. Same tokens, except that a split domain name has become one token. Takes
// the list by value: each step works on it in place rather than on a copy of a long dictation.
Tokens repairSentenceBoundaries(Tokens tokens);

// 3 to 6 numbers, optionally followed by one letter ("1234", "221B").
bool isHouseNumber(std::u16string_view word);
// At k: up to four capitalised name words and a capitalised street type that ends the address
// (end of text, a break, or a comma before a capitalised place or a ZIP code).
bool startsStreetName(Index k, const Tokens& tokens);
bool isStreetNameWord(std::u16string_view token);
// The token at index ends with "," and a ZIP code or a capitalised place name follows.
bool isPlaceAfterComma(Index index, const Tokens& tokens);
// The address line ends at index: last token, before a break, or a place after its comma.
bool endsAddressLine(Index index, const Tokens& tokens);
// A real sentence end (no abbreviation, no break before it) lies at or after k, with more words
// after it.
bool hasLaterSentenceEnd(Index k, const Tokens& tokens);

} // namespace sayloft::SentenceRepair
