#pragma once
// Protected spans (the stretches of a text no rule may change) and the format safety gate.
#include <string>
#include <string_view>
#include <vector>

#include "text/TextRange.h"

namespace sayloft::DictationTextSafety {

// Quoted and backtick literals, web and e-mail addresses, host names with a path, and
// sentences that talk about words, as UTF-16 ranges sorted by location, none overlapping or
// touching another. Answers repeated requests for the same text from a memo of the last four texts.
TextRanges protectedRanges(std::u16string_view text);
// The text of each protected span, in order.
std::vector<std::u16string> protectedSubstrings(std::u16string_view text);

// The spans computed afresh (no memo).
TextRanges computeProtectedRanges(std::u16string_view text);
// A whitespace-separated token that is protected as a whole (web address, host with a path).
bool isProtectedToken(std::u16string_view token);

// The candidate when every protected literal of the original survives in order, no ambiguous
// conditional clause of the original was split by a full stop (unless nothing changed), and no
// question mark was lost beyond those a spoken self-correction removes; otherwise the original.
// Always returns one of its two arguments unchanged.
std::u16string safeFormattedText(std::u16string_view candidate, std::u16string_view original);
// A conditional clause closed by a full stop while the sentence goes on in lower case, outside
// every protected span.
bool hasUnprotectedConditionalSplit(std::u16string_view text);
// The candidate holds fewer question marks than the original, beyond those a spoken
// self-correction of a question ("no wait, how about Friday?") may remove.
bool dropsQuestionMark(std::u16string_view candidate, std::u16string_view original);

} // namespace sayloft::DictationTextSafety
