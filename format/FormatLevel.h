#pragma once
// The Format cleanup level: the Tidy level's steps, then the driver that repeats the safety
// checks with named reasons, removes restarted phrases and parenthetical fillers and, when the
// text starts a new block, lays it out (e-mail commands, lists, contrast commas, e-mail layout,
// topic breaks, planned breaks) and checks that layout changed no words. A failed check gives a
// safe text (the raw transcript, or the text before layout) with a kebab-case reason.
//
// Pure and re-entrant; any thread, several runs at once (shared state: the regex cache and the
// protected-span memo, each behind its own lock). Never fails and never blocks on anything else.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "format/breaks/BreakPlan.h"
#include "rules/common/FormatEdit.h"

namespace sayloft::DeterministicFormat {

struct Result {
    std::u16string text;                         // the text to insert
    FormatEdits edits;                           // the driver's rules' changes, in order
    std::optional<std::u16string> fallbackReason; // absent when the formatted text is used
};

namespace FallbackReason {
inline constexpr std::u16string_view tidyChangedProtectedLiteral = u"tidy-changed-protected-literal";
inline constexpr std::u16string_view ambiguousTidyConditionalJoin = u"ambiguous-tidy-conditional-join";
inline constexpr std::u16string_view tidyDroppedQuestionMark = u"tidy-dropped-question-mark";
inline constexpr std::u16string_view partialProtectedLiteralInvariant = u"partial-protected-literal-invariant";
inline constexpr std::u16string_view finalProtectedLiteralInvariant = u"final-protected-literal-invariant";
// Followed by the layout invariant's own reason ("changed-word-sequence", ...).
inline constexpr std::u16string_view layoutPrefix = u"layout-";
} // namespace FallbackReason

inline constexpr std::u16string_view restoreUnfinishedEndingRule = u"restore-unfinished-ending";

// Two or more line breaks with only spaces or tabs between them, between two non-space characters.
inline constexpr std::u16string_view blankLinePattern = u"(?<=\\S)[ \\t]*\\n(?:[ \\t]*\\n)+[ \\t]*(?=\\S)";

// The text holds a blank line outside its protected spans: the speaker made paragraphs.
bool hasBlankLine(std::u16string_view text);

// The Format level of one raw transcript (NFC-normalised here). capitalizeFirst: the first word
// starts a sentence; atLineStart: the text starts a line (the tidy pass's final-period flag).
// Layout runs only when both are true.
Result format(std::u16string_view raw, bool capitalizeFirst, bool atLineStart);

// The driver over a tidied text t of the raw transcript raw; layout: run the layout chain.
Result formatTidied(std::u16string_view t, std::u16string_view raw, bool layout);

// The layout steps after the pre-layout snapshot whose mistakes the driver's checks catch: the
// e-mail layout and the break planning (planners, with the topic-shift planner as fallback).
struct LayoutSteps {
    std::function<std::u16string(std::u16string_view, FormatEdits&)> layoutEmail;
    std::function<BreakPlan(std::u16string_view, bool blankLine)> planBreaks;
};
// The real steps.
const LayoutSteps& standardLayoutSteps();
// The driver with the given steps in place of the real ones (tests hand in faulty ones).
Result formatTidied(std::u16string_view t, std::u16string_view raw, bool layout, const LayoutSteps& steps);

} // namespace sayloft::DeterministicFormat
