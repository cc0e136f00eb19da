#pragma once
// Splits a long dictation into paragraphs at sentence boundaries: where the speaker opens a new
// topic ("Anyway, ...", "By the way, ...") once the paragraph is long enough, and where a
// paragraph has grown too long. Enumerated sequences stay together, no short tail is stranded,
// and a dangling condition ("If you get a minute.") stays with the sentence that completes it.
// Plans paragraph breaks only and never changes the text. Pure; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/breaks/BreakPlan.h"
#include "format/common/LayoutTokens.h"

namespace sayloft::DeterministicFormat {

namespace TopicShiftLimits {
inline constexpr int sequenceGap = 150;        // a sequence marker continues one at most this far on
inline constexpr int topicMinimumText = 60;    // topic openers count only in texts this long
inline constexpr int topicMinimumParagraph = 25;
inline constexpr int longParagraph = 44;       // a longer paragraph breaks at the next good boundary
inline constexpr int shortSentence = 6;        // a sentence this short hands its break on
inline constexpr int minimumTail = 15;         // tokens that must follow a planned break
inline constexpr int anywayMinimum = 2;        // sentences before an "anyway" opener counts
} // namespace TopicShiftLimits

// Token i lower-cased, "’" made "'", stripped at both ends of everything but letters, marks
// and "'"; empty past the end ("“First," gives "first", "2nd" gives "nd").
std::u16string topicWordKey(const LayoutTokens& tokens, std::size_t i);

// Paragraph breaks at ascending sentence starts; no line breaks. Empty when blankLine is set
// (the speaker made paragraphs), when there are no sentence starts or no tokens.
BreakPlan planTopicBreaks(std::u16string_view text, bool blankLine);

// The sentence starts inside an enumerated sequence ("First, ... Then, ... Finally, ..."), as a
// membership table indexed by token (size N + 1).
std::vector<bool> sequenceInteriorStarts(const LayoutTokens& tokens, const std::vector<int>& sentenceStarts);
// At a boundary (0 or a sentence start): false for a sequence start, true for a continuation,
// nothing for neither.
std::optional<bool> sequenceMarker(const LayoutTokens& tokens, std::size_t boundary);
// The sentence starting at token i opens a new topic ("Anyway", "By the way", "Also, ", ...).
bool opensTopicShift(const LayoutTokens& tokens, std::size_t i);
// The sentence from segment start g up to sentence start s is a condition ("If you get a
// minute.") that the sentence at s completes or that is left open.
bool isDanglingCondition(const LayoutTokens& tokens, std::size_t g, std::size_t s);

} // namespace sayloft::DeterministicFormat
