#pragma once
// The word key and the fixed English word classes that every sentence-repair rule reads.
// Sentence repair has no parser: each decision rests on these small sets, on word endings and
// on capitals.
#include "text/WordSet.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft {

namespace SentenceRepair {

// A list of words (keys or transcript-case words, as each function says).
using Words = std::vector<std::u16string>;

// The sentence-repair word key: non-alphanumerics trimmed from both ends, "’" made "'",
// lower-cased. "don’t." gives "don't", "a.m." gives "a.m", "‘Yes,’" gives "yes"; punctuation
// alone gives the empty key, which is in no set.
std::u16string normalizedWord(std::u16string_view token);

// Built once on first use (thread-safe), read-only afterwards.
const WordSet& subordinatorWords();
const WordSet& leadingConnectorWords();
const WordSet& conditionOpenerWords();
const WordSet& auxiliaryVerbWords();
const WordSet& subjectPronounWords();
const WordSet& modalVerbWords();
const WordSet& modalAdverbWords();
const WordSet& imperativeVerbWords();
const WordSet& prepositionWords();
const WordSet& finiteClauseWords();
const WordSet& subjectLeadWords();
const WordSet& adjectiveWords();
const WordSet& pronounWords();
const WordSet& determinerWords();
const WordSet& quantifierLinkWords();
const WordSet& irregularPastWords();
// Adjectives of order and sameness ("new", "same", "next").
const WordSet& orderAdjectiveWords();

// Whether word k of already lower-cased words reads as a finished past-tense verb. The first
// word never does, nor one after a determiner, preposition, linking word, adjective or -ly word
// ("the scheduled call", "recently updated"). An index out of range gives false.
bool isPastTenseVerb(std::ptrdiff_t k, const std::vector<std::u16string>& lowercasedWords);

// A word ending in a contraction: "we're", "don't"; and "'s" after a subject lead
// ("it's", "that's", "let's").
bool endsWithContraction(std::u16string_view word);

} // namespace SentenceRepair
} // namespace sayloft
