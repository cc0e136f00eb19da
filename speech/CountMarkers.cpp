#include "speech/CountMarkers.h"

#include <algorithm>
#include <array>

namespace sayloft::WrittenForm {
namespace {

constexpr std::array<std::string_view, 10> countWords {
    "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
};

// Words that make "number" part of a phrase of their own: "the number two", "a number to call",
// "phone number one two three".
constexpr std::array<std::string_view, 22> determinersBefore {
    "the", "a", "an", "this", "that", "these", "those", "my", "your", "our", "their", "his", "her", "its",
    "any", "which", "what", "each", "every", "phone", "room", "page",
};

} // namespace

std::optional<int> countValue(std::string_view word)
{
    const auto found = std::find(countWords.begin(), countWords.end(), word);
    if (found == countWords.end())
        return std::nullopt;
    return static_cast<int>(found - countWords.begin()) + 1;
}

bool canStartCountMarker(const std::vector<std::string_view>& words, std::size_t at)
{
    if (at >= words.size() || words[at] != "number")
        return false;
    return at == 0 || std::find(determinersBefore.begin(), determinersBefore.end(), words[at - 1]) == determinersBefore.end();
}

} // namespace sayloft::WrittenForm
