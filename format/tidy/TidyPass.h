#pragma once
// The tidy pass: one raw transcript in, clean running text out. Single spaces, line and
// paragraph breaks kept, hesitations and stutters dropped, false sentence breaks repaired,
// spoken punctuation, clock times and literals written out, capitals fixed, a final period.
#include <string>
#include <string_view>

#include "text/BreakTokens.h"
#include "text/WordSet.h"

namespace sayloft::DeterministicFormat {

// capitalizeFirst: the first word starts a sentence. atLineStart: read only by the final
// period, which is added only when it is true. repairSentences: false leaves sentence marks as
// the recogniser wrote them. Pure and re-entrant; never fails. An input that is empty after
// trimming comes back unchanged.
std::u16string tidy(std::u16string_view text, bool capitalizeFirst, bool atLineStart, bool repairSentences);

// 29 short words whose immediate repetition is a stutter ("we we went").
const WordSet& repeatableWords();

// A repeated "on" or "in" that is no stutter ("turn it on on Monday"): w is the repeated word
// form, sentenceStart whether the first of the two starts a sentence, kept the tokens kept so far
// (ending with the first of the two).
bool keepsRepeatedPreposition(std::u16string_view w, bool sentenceStart, const Tokens& kept);

} // namespace sayloft::DeterministicFormat
