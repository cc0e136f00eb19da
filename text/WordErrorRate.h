#pragma once
// Word error rate: how closely a transcript (the hypothesis) matches the text read aloud (the
// reference). Both are normalised to lower-case words (dollar amounts spelled out, thousands
// separators dropped, apostrophes joined, everything but letters and numbers a space) and
// aligned word by word with a unit-cost Levenshtein table and a fixed-order backtrace.
// Pure functions over UTF-16 text; any thread. Time and memory grow with the product of the
// two word counts (the whole table is kept for the backtrace).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft::WER {

enum class Op { hit, substitution, deletion, insertion };

// One step of the alignment, in reading order.
struct Token {
    int id = 0;                        // position in the alignment, from 0
    Op op = Op::hit;
    std::optional<std::u16string> ref; // absent for an insertion
    std::optional<std::u16string> hyp; // absent for a deletion

    bool operator==(const Token&) const = default;
};

struct Result {
    int referenceWords = 0;
    int substitutions = 0;
    int deletions = 0;
    int insertions = 0;
    std::vector<Token> tokens;

    bool operator==(const Result&) const = default;
};

// The normalised words of a text, possibly none.
std::vector<std::u16string> normalizedWords(std::u16string_view text);

// Aligns the normalised words of `reference` and `hypothesis` (raw texts, in that order).
Result compute(std::u16string_view reference, std::u16string_view hypothesis);

// The money pre-pass, the first step of the normalisation: thousands separators removed
// everywhere, then "$12.50" spelled "12 dollars and 50 cents". Exposed for its tests.
std::u16string spellOutMoney(std::u16string_view text);

// The kebab-case name of an op ("hit", "substitution", "deletion", "insertion").
std::string_view opName(Op op);

} // namespace sayloft::WER
