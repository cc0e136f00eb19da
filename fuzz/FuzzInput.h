#pragma once
// Turns fuzzer bytes into UTF-16 text: either decoded from UTF-8 (invalid bytes become U+FFFD)
// or taken as raw UTF-16 units, so lone surrogates, NUL and control characters all reach the
// code under test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace sayloft::fuzz {

inline std::u16string textFrom(const uint8_t* data, std::size_t size, bool rawUnits)
{
    if (!rawUnits)
        return text::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

} // namespace sayloft::fuzz
