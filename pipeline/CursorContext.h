#pragma once
// What a dictation needs to know about the place its text goes: whether it starts a
// sentence, whether it starts a line, whether a space must go in front of it. Read once
// per run from the focused application, never written back.
#include "platform/FocusedText.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sayloft {

struct CursorContext {
    // A character is one extended grapheme cluster (CR LF is one), kept as UTF-16.
    using Character = std::u16string;

    static constexpr int64_t charactersBefore = 48;
    static constexpr double raceSeconds = 0.4;

    bool available = false; // false only in the empty context
    bool atStart = false;   // nothing before the insertion point
    std::optional<Character> precedingChar;
    std::optional<Character> secondPrecedingChar;
    // The nearest character before the insertion point that is neither white space nor a
    // closing mark, or a line break met on the way back.
    std::optional<Character> sentencePredecessor;
    std::optional<Character> followingChar; // after the end of the selection

    bool operator==(const CursorContext&) const = default;

    // The context used whenever the reading fails or is too slow.
    static CursorContext empty() { return {}; }

    // Reads the focused text element: the selection, up to 48 characters before it and one
    // after. Blocks for the duration of its calls, so never on the main thread. Never fails.
    static CursorContext capture(FocusedTextSource& source);
    // Builds a context from what was read.
    static CursorContext fromText(std::u16string_view before, std::optional<Character> following, bool atStart);

    // The inserted text starts a sentence (the formatter's capitalizeFirst).
    bool isSentenceStart() const;
    // A space must be put in front of the inserted text.
    bool needsLeadingSpace() const;
};

// The run's context task: races the reading against `seconds` (0.4 s for a run); the empty
// context when the time runs out first. The value arrives once the reading has returned (each
// reading is bounded by its source), and it ignores the run's cancellation.
QCoro::Task<CursorContext> captureCursorContext(std::function<QCoro::Task<CursorContext>()> read, double seconds);

} // namespace sayloft
