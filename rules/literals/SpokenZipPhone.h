#pragma once
// Digits the recogniser left spoken one by one or wrote in groups ("902 10", "555 123 4567"):
// a five-digit ZIP code after "zip code" and a North American phone number after a phone cue
// ("call", "phone", "area code", "my number").
#include "rules/literals/SpokenLiterals.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft::DeterministicFormat {

// `context` holds the last two output tokens (fewer when the output is shorter).
LiteralMatch convertSpokenZipCode(const Tokens& tokens, std::size_t at, const Tokens& context);

// A phone cue among the last six output tokens, read back to the nearest break token.
bool hasPhoneContext(const Tokens& output);
// 10 or 11 numbers in all, with a hyphen or a leading "+".
bool isWrittenPhoneNumber(std::u16string_view bare);
// "555-123-4567", or "+1-555-123-4567" with a country code; nothing unless ten digits.
std::optional<std::u16string> formatPhoneNumber(const std::vector<int>& digits, std::optional<int> countryCode);
LiteralMatch convertSpokenPhoneNumber(const Tokens& tokens, std::size_t at, const Tokens& output);

} // namespace sayloft::DeterministicFormat
