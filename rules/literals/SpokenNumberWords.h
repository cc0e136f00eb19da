#pragma once
// Numbers and units as the recogniser writes them, in digits or in words, shared by the
// self-correction rules and the formatter's list rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft::SpokenCorrections {

// A number in digits ("1,200", "-3") or in words ("two hundred and five"). Digits may be
// 0 or negative; a word sum must be at least 1. Nothing for anything not read completely
// or outside the signed 64-bit range.
std::optional<int64_t> parseNumber(std::u16string_view text);

// A number read from spoken words and how many words it took.
struct SpokenNumberRead {
    int64_t value = 0;
    std::size_t words = 0;

    bool operator==(const SpokenNumberRead&) const = default;
};

// The value of one number word, "one" … "nineteen", "twenty" … "ninety".
std::optional<int64_t> spokenNumberWordValue(std::u16string_view word);

// The longest cardinal spoken from `at` in lower-case words, below a million: "twelve hundred
// forty", "one thousand two hundred and five", "twenty eight thousand five hundred", "a hundred".
// "and" is read only after "hundred" or "thousand" and before more of the number. Nothing when
// no number starts at `at`.
std::optional<SpokenNumberRead> readSpokenCardinal(const std::vector<std::u16string>& words, std::size_t at);

// An ordinal spoken from `at`: "first" … "nineteenth", "twentieth" … "ninetieth", and a tens word
// with a unit ordinal ("twenty first" in two words, or "twenty-first").
std::optional<SpokenNumberRead> readSpokenOrdinal(const std::vector<std::u16string>& words, std::size_t at);

// The comparison key of a unit phrase's last word ("two cups" -> "cup", "Boxes" -> "box").
std::u16string unitKey(std::u16string_view phrase);

// True when the text ends with a ratio or score lead ("seven out of ", "page 3 of "), so the
// number after it is a second term, not a corrected value.
bool endsInRatioLead(std::u16string_view text);

// Pattern fragments (ICU syntax), joined as literal text into the rule patterns.
const std::u16string& spokenNumberPattern(); // 1 to 999,999 in words
const std::u16string& numberPattern();       // digits with sign and thousands commas, or words
const std::u16string& contentWordPattern();  // a word that can be a noun or a unit
const std::u16string& timeWordPattern();
const std::u16string& dayPartMarkPattern();
const std::u16string& clockPattern();
const std::u16string& amountPattern();

} // namespace sayloft::SpokenCorrections
