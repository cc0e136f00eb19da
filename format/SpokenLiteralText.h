#pragma once
// Numeric tests shared by the spoken-literal converters and the clock times.
#include <cstddef>
#include <string_view>

namespace sayloft::SpokenLiteralText {

std::size_t codePointCount(std::u16string_view text);
// Every code point is a Unicode number (category N); false for the empty string.
bool isAllNumeric(std::u16string_view text);
// Every unit is an ASCII digit; false for the empty string.
bool isAllAsciiDigits(std::u16string_view text);

} // namespace sayloft::SpokenLiteralText
