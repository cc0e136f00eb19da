#pragma once
// Whether a run of dictated words is only noun and prepositional phrases joined by
// prepositions and conjunctions ("at the office on Monday"), with no clause of its own; and the
// smaller tests it rests on (gerund skip, clock times, domain names, capitalised names).
#include "rules/repair/SentenceRepairWordClasses.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft::SentenceRepair {

// The phrase-list word fold: "’" made "'", lower-cased, nothing trimmed (unlike normalizedWord).
std::u16string foldedPhraseWord(std::u16string_view word);
Words foldedPhraseWords(const Words& words);

// Words in transcript case; callers trim surrounding punctuation. True for no words.
bool isPhraseList(const Words& words);
// Index of the -ing word after "by"/"without" and up to three adverbs ("without ever telling": 2).
std::optional<std::size_t> gerundAfterPrepositionIndex(const Words& lowercasedWords);
// "9 am", "five pm pacific time".
bool isSpokenClockTime(const Words& lowercasedWords);
// "my-site dot io".
bool isSpokenDomainName(const Words& lowercasedWords);
// "Bank of America", "Room 12"; words in transcript case.
bool isProperNamePhrase(const Words& words);
// "New York office", "the NASA launch", "the running total"; exactly three words.
bool isNameOrGerundTriple(const Words& words);

} // namespace sayloft::SentenceRepair
