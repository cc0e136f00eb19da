#pragma once
// Membership in the written form's small constant word lists. Pure; any thread.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace sayloft::WrittenForm {

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace sayloft::WrittenForm
