#pragma once
// A dictation of one word ("Yes.", "Thanks") is an answer, not a sentence: no capital, no period.
#include <optional>
#include <string>
#include <string_view>

#include "text/WordSet.h"

namespace sayloft::DeterministicFormat {

const WordSet& monthAndWeekdayNames();

// The normalised word, or nothing when the text is not a single plain word.
std::optional<std::u16string> normalizeSingleWord(std::u16string_view text);
// The casing of a lone word: "I" and month and weekday names capitalised, acronyms and mixed
// case kept, anything else lower-cased at its first character.
std::u16string decapitalizeWord(std::u16string_view word);
// Some code point is neither a letter or mark nor an apostrophe (' or ’); false for empty text.
bool containsNonLetter(std::u16string_view text);

} // namespace sayloft::DeterministicFormat
