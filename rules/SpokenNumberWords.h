#pragma once
// Numbers and units as the recogniser writes them, in digits or in words, shared by the
// self-correction rules and the formatter's list rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sayloft::SpokenCorrections {

// A number in digits ("1,200", "-3") or in words ("two hundred and five"). Digits may be
// 0 or negative; a word sum must be at least 1. Nothing for anything not read completely
// or outside the signed 64-bit range.
std::optional<int64_t> parseNumber(std::u16string_view text);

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
