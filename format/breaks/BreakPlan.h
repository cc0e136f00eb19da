#pragma once
// Where a text gets paragraph and line breaks, as indices of its whitespace-separated tokens:
// index i asks for a break right before token i. Made by the break planners, written into the
// text by the break renderer. A plain value; any thread.
#include <vector>

namespace sayloft::DeterministicFormat {

struct BreakPlan {
    // A blank line right before each of these tokens.
    std::vector<int> paragraphBreaks;
    // A line break right before each of these tokens; an index also in paragraphBreaks counts as
    // a paragraph break.
    std::vector<int> lineBreaks;

    bool empty() const { return paragraphBreaks.empty() && lineBreaks.empty(); }
    bool operator==(const BreakPlan&) const = default;
};

} // namespace sayloft::DeterministicFormat
