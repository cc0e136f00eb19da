#pragma once
// Finds structure in a dictated text and plans its breaks: labelled sections ("Budget: ...
// Timeline: ... Owner: ..."), question-and-answer label pairs, and runs of spoken questions each
// followed by its answer, numbered or not. Gives no plan when it finds none, and the topic-shift
// planner is asked instead. Planning never changes the text. Pure; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "format/breaks/BreakPlan.h"
#include "format/common/LayoutTokens.h"
#include "text/WordSet.h"

namespace sayloft::DeterministicFormat {

// A section label at a segment start.
struct Label {
    int start = 0;     // index of the label's first token
    int value = 0;     // index of the first token after the label's colon word
    std::u16string name; // the label's words, lower-cased, without the colon, joined by spaces

    bool operator==(const Label&) const = default;
};

// Labelled sections (a paragraph per section, answers on the line under their question) or
// questions with answers (a paragraph per question; a numbered run puts each answer on the line
// below its question). blankLine is passed on to the topic-shift planner for the text before
// the first label.
std::optional<BreakPlan> planBreaks(std::u16string_view text, bool blankLine);

// One to four words on one line ending in a colon word ("Project status:") at token p, none
// protected, with something after it. Two or more words opening with one of the pronouns are a
// sentence ("We need:"), not a label.
std::optional<Label> readLabel(std::size_t p, const LayoutTokens& tokens, const TextRanges& spans, const WordSet& pronouns);

// The boundary before token i is none: the token before ends in a sentence mark closed by a
// quote or bracket and token i's first letter is lower case (said "stop." and ...).
bool continuesAfterQuote(std::size_t i, const LayoutTokens& tokens);

} // namespace sayloft::DeterministicFormat
