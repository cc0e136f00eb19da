#pragma once
// Spoken count markers ("number one", "number two" ...): the items of a list counted aloud.
// Pure functions; any thread.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

// The value of a count word from "one" to "ten", or nothing.
std::optional<int> countValue(std::string_view word);

// True when "number" at `at` can start a count marker: a word that makes it a noun phrase of its
// own ("the number", "your phone number") does not come before it.
bool canStartCountMarker(const std::vector<std::string_view>& words, std::size_t at);

} // namespace sayloft::WrittenForm
