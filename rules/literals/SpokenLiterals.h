#pragma once
// The spoken-literal step of the tidy pass: dates, ZIP codes, phone numbers, state + ZIP,
// e-mail addresses and scale words written out from their spoken form.
#include "text/BreakTokens.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sayloft::DeterministicFormat {

// One converter's answer: the tokens that replace `consumed` input tokens from the position.
// A replacement token may hold an inner space ("January 5th"); it stays one element.
struct LiteralReplacement {
    Tokens tokens;
    std::size_t consumed = 0;

    bool operator==(const LiteralReplacement&) const = default;
};
using LiteralMatch = std::optional<LiteralReplacement>;

// Runs the nine converters at each position, in their fixed order; the first match wins and
// its tokens are never read again. Break tokens pass through.
Tokens convertSpokenLiterals(const Tokens& tokens);

// The characters before the token's first letter, number or "+" (the whole token when none).
std::u16string leadingPunctuation(std::u16string_view token);
// The run at the end of the token that is neither letters nor numbers (the whole token when none).
std::u16string trailingPunctuation(std::u16string_view token);

// One or more ASCII digits read in base 10; nothing for any other character or a value
// beyond 64 bits.
std::optional<int64_t> decimalValue(std::u16string_view digits);

// The spoken digits "zero", "oh", "o", "one" … "nine", keyed by word form.
const std::unordered_map<std::u16string, int>& digitWords();

// A token whose word form is a spoken digit or a single character 0-9.
std::optional<int> singleSpokenDigit(std::u16string_view token);

// The closing marks a converted ZIP code or e-mail address keeps from its last token:
// "?", "!", ")" and "." survive when a word token follows the span; at the end of the text
// nothing survives, so the address or code ends the text.
std::u16string keptClosingMarks(const Tokens& tokens, std::size_t lastConsumed);

} // namespace sayloft::DeterministicFormat
