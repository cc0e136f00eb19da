#pragma once
// A word table as a regular expression's alternatives, for the patterns built from the tables
// the rules read. Pure; any thread.
#include <span>
#include <string>
#include <string_view>

namespace sayloft::DeterministicFormat {

// The entries joined with "|".
std::u16string joinedAlternatives(std::span<const std::u16string_view> entries);

} // namespace sayloft::DeterministicFormat
