#pragma once
// Dates the recogniser left half spoken: "2024 dash 5 dash 10", "january fifth" or
// "march 3rd", "the fifth of january", "born 0514 1990".
#include "rules/literals/SpokenLiterals.h"
#include "text/WordSet.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sayloft::DeterministicFormat {

const std::unordered_map<std::u16string, int>& monthNumbers();
// Indexed by month number; index 0 is empty.
const std::array<std::u16string_view, 13>& monthNames();
// "first" … "thirty-first"; from 21 on only the hyphenated forms.
const std::unordered_map<std::u16string, int>& ordinalWords();
// "ten" … "nineteen", "twenty", "thirty".
const std::unordered_map<std::u16string, int>& dateNumberWords();
// Words after which "may" is read as the month.
const WordSet& mayDateCues();
// Words after which "march" is the verb: subject pronouns, "to" and modals ("we march first").
const WordSet& marchVerbCues();

// "dash", or a token made only of hyphen-minus, en dash, em dash or minus sign.
bool isSpokenDash(std::u16string_view token);
// A month or day number from `index`, which advances past what was read (by 2 for "oh five");
// on failure nothing is returned and the index stays.
std::optional<int> parseDateNumber(const Tokens& tokens, std::size_t& index);
// "5th", "21st" (any suffix with any number, 1 to 31).
std::optional<int> parseSuffixedOrdinal(std::u16string_view word);
// 1st, 2nd, 3rd, 4th, 11th, 21st …
std::u16string ordinalString(int n);
// First character upper-cased, the rest lower-cased.
std::u16string capitalizedWord(std::u16string_view word);

LiteralMatch convertSpokenISODate(const Tokens& tokens, std::size_t at);
LiteralMatch convertMonthOrdinal(const Tokens& tokens, std::size_t at, const std::u16string* previous);
// `previous` (the last output token) keeps "twenty first of june" from becoming a 1st.
LiteralMatch convertOrdinalOfMonth(const Tokens& tokens, std::size_t at, const std::u16string* previous);
LiteralMatch convertBirthDate(const Tokens& tokens, std::size_t at, const std::u16string* previous);

} // namespace sayloft::DeterministicFormat
