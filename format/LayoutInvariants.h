#pragma once
// What layout may not change: the words, the numbers as written, and the question marks. The
// layout chain's result is compared with the text as it stood before layout. Pure and
// re-entrant; any thread (the compiled patterns are shared read-only).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft::DeterministicFormat {

// Letters and digits, with inner straight or curly apostrophes joining the parts.
inline constexpr std::u16string_view wordPattern = u"[\\p{L}\\p{N}]+(?:['\u2019][\\p{L}\\p{N}]+)*";
// An optional currency sign, digit groups joined by . , : / or -, an optional percent sign.
inline constexpr std::u16string_view numberPattern = u"[$\u20AC\u00A3]?\\d+(?:[.,:/-]\\d+)*(?:%)?";

inline constexpr std::u16string_view emptyLayoutReason = u"empty";
inline constexpr std::u16string_view changedWordSequenceReason = u"changed-word-sequence";
inline constexpr std::u16string_view changedNumberSpellingReason = u"changed-number-spelling";
inline constexpr std::u16string_view changedQuestionCountReason = u"changed-question-count";

// The words of a text in order, lower-cased, every curly apostrophe made straight.
std::vector<std::u16string> layoutWords(std::u16string_view text);

// Nothing when after keeps the words, the number spellings and the question-mark count of
// before (capitals, apostrophes, whitespace and other punctuation may change); otherwise the
// first reason that applies: empty, changed word sequence, number spelling, question count.
std::optional<std::u16string> layoutInvariantFailure(std::u16string_view before, std::u16string_view after);

} // namespace sayloft::DeterministicFormat
