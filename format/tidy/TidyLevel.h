#pragma once
// The Tidy cleanup level: the tidy pass, the spoken filler and self-correction rules, the
// unfinished-ending rule and the safety gate, in that order. The dictation run and the
// formatter tool both call it, so they always agree.
#include <string>
#include <string_view>

namespace sayloft::DeterministicFormat {

// A raw transcript that stops on a word after which the sentence cannot have ended: a
// conjunction, a preposition, an article, a possessive or a spoken correction cue.
inline constexpr std::u16string_view unfinishedEndingPattern =
    u"(?i)\\b(?:whether|because|to|about|if|when|with|for|and|or|but|the|a|an|my|your|our|their|I mean|no wait|scratch that|correction)\\s*$";

// The cleaned text loses the period the tidy pass added: the raw transcript matches the
// unfinished-ending pattern, does not itself end with "." (after trimming) and the cleaned text
// ends with ".".
bool dropsAddedPeriodOfUnfinishedEnding(std::u16string_view raw, std::u16string_view cleaned);

// The Tidy level of one raw transcript. capitalizeFirst: the first word starts a sentence;
// finalPeriodAllowed: the tidy pass may end the text with a period (its atLineStart flag).
// The raw text is NFC-normalised once here. Never fails; the result is the cleaned text or,
// when the safety gate refuses it, the (normalised) raw transcript.
std::u16string tidyLevel(std::u16string_view raw, bool capitalizeFirst, bool finalPeriodAllowed);

} // namespace sayloft::DeterministicFormat
