#pragma once
// Benchmark inputs of a chosen size: a passage repeated, then cut at a word boundary.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace sayloft::benchtext {

// `passage` repeated until the text holds `characters` code units, cut at the last space at or
// before that length (or at the length itself when there is none).
inline std::u16string repeatedToLength(std::u16string_view passage, std::size_t characters)
{
    std::u16string text;
    while (text.size() < characters && !passage.empty())
        text += passage;
    const std::size_t cut = text.rfind(u' ', characters);
    text.resize(cut == std::u16string::npos ? std::min(characters, text.size()) : cut);
    return text;
}

} // namespace sayloft::benchtext
