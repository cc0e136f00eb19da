#pragma once
// Scale words the recogniser wrote as digits after a vague quantity: "a few 100 people" →
// "a few hundred people", "1000s of fans" → "thousands of fans".
#include "rules/literals/SpokenLiterals.h"
#include "text/WordSet.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace sayloft::DeterministicFormat {

// "100" → hundred, "1,000" → thousand, … "1,000,000,000" → billion (11 entries).
const std::unordered_map<std::u16string, std::vector<std::u16string>>& scaleWords();
// "couple", "few", "several".
const WordSet& vagueQuantifiers();
// Singular nouns after which the number is an amount ("a few 100 dollar bills").
const WordSet& countUnits();

// Always consumes exactly the one token at `at`.
LiteralMatch convertVagueScale(const Tokens& tokens, std::size_t at, const Tokens& output);

} // namespace sayloft::DeterministicFormat
