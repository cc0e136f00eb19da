#pragma once
// The end of a US postal address: a state name (or "CA,") and a ZIP code become the two-letter
// abbreviation and the code ("california 90210" → "CA 90210").
#include "rules/literals/SpokenLiterals.h"
#include "text/WordSet.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft::DeterministicFormat {

// The 50 states and the District of Columbia, keyed by the word forms of the name.
const std::map<std::vector<std::u16string>, std::u16string>& usStates();
// Their abbreviations, lower-cased.
const WordSet& usStateAbbreviations();

// "90210" or "90210-1234" from the token's bare form; its own punctuation is not kept.
std::optional<std::u16string> zipCodeToken(std::u16string_view token);

LiteralMatch convertStateAndZip(const Tokens& tokens, std::size_t at);

} // namespace sayloft::DeterministicFormat
