#pragma once
// Paragraph breaks where the speaker changes the subject out loud ("Separately, ...",
// "On another topic ...", "As for ...") and, in a long text already divided into paragraphs,
// before a closing "Finally," or "Lastly,". Only whitespace is replaced; words stay as spoken.
//
// Pure functions over the shared regex cache and protected-span memo; any thread.
#include <optional>
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"
#include "text/RegexMatch.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view explicitTopicBreakRule = u"explicit-topic-break";
inline constexpr std::u16string_view finalTopicBreakRule = u"final-topic-break";

// The final-marker rule needs a text of at least this many whitespace-separated words.
inline constexpr std::size_t finalTopicBreakMinimumWords = 60;

// "\n\n" followed by the matched topic phrase (and the space or comma after it), its leading
// whitespace dropped.
std::u16string topicBreakReplacement(const RegexMatch& match, std::u16string_view text);

// "\n\n", or nothing when the marker's paragraph holds a sentence starting with "first".
std::optional<std::u16string> finalTopicBreakReplacement(const RegexMatch& match, std::u16string_view text);

// A paragraph break before each spoken topic change that follows a sentence end.
std::u16string applyExplicitTopicBreak(std::u16string_view text, FormatEdits& edits);

// A paragraph break before "Finally," / "Lastly," after a sentence end, only in a text of at
// least 60 words that already holds a paragraph break.
std::u16string applyFinalTopicBreak(std::u16string_view text, FormatEdits& edits);

} // namespace sayloft::DeterministicFormat
