#pragma once
// The judgement on one interjected filler ("word, like, next" or "word, you know, next"): whether
// the filler carries meaning (a comparison after a copula, an example, an approximation, a list
// label) and stays, or goes; and if it goes, whether a clause break keeps its comma and whether a
// restart that repeats the words before the filler is cut out with it.
#include <string_view>

#include "text/TextRange.h"

namespace sayloft::SpokenFillers {

// One match of the interjected-filler pattern, in UTF-16 units of the pass input.
struct InterjectedFiller {
    TextRange match;    // from the previous word up to the next word
    TextRange previous; // the word before the filler run
    TextRange run;      // the comma, blanks and filler items after the previous word
    TextRange next;     // the word after the filler run (starts where the match ends)
};

enum class InterjectedOutcome {
    keep,        // the text stays as spoken
    join,        // the match becomes the previous word and one blank
    commaJoin,   // the match becomes the previous word, a comma and a blank
    restartJoin, // the match and the repeated words after it become the previous word and one blank
};

struct InterjectedDecision {
    InterjectedOutcome outcome = InterjectedOutcome::keep;
    TextRange removable; // for restartJoin: the repeated words after the match and their blanks

    bool operator==(const InterjectedDecision&) const = default;
};

// capitalizeFirst: the text's first word starts a sentence.
InterjectedDecision decideInterjectedFiller(std::u16string_view text, const InterjectedFiller& filler, bool capitalizeFirst);

} // namespace sayloft::SpokenFillers
