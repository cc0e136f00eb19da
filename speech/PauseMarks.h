#pragma once
// Sentence ends and commas from the pauses between recognised words. The thresholds follow the
// speaker's own pace in the utterance (the median length of a word), so a slow speaker's
// ordinary gaps do not end sentences and a fast speaker's short stops still do. Pure functions;
// any thread.
#include "speech/WordMark.h"
#include "platform/WordSegment.h"

#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

// False for words after which a clause cannot end ("the", "my", "and"): a pause after one is a
// hesitation, and an utterance that stops on one was cut off.
bool canEndClause(std::string_view word);

// Pause lengths, in frames, from which a gap ends a sentence or gives a comma, for the pace of
// these words. Floors keep a very fast speaker's tiny gaps from counting.
struct PauseThresholds {
    int comma = 0;
    int fullStop = 0;
};
PauseThresholds pauseThresholds(const std::vector<WordSegment>& words);

// The mark after each word from the pauses alone (the last word gets none: the sentence's end
// is decided by the caller). A pause after a word that cannot end a clause ("the", "my", "and")
// is a hesitation and gets no mark; "and" and "or" after a pause take no comma, and a sentence
// end before a word that continues the clause ("and", "but", "because") becomes a comma. A
// correction cue after a mark ("Monday, no wait Tuesday") is closed by a comma of its own.
// Words inside `protectedWords` (spoken addresses) get no mark. Words without timing get none.
std::vector<WordMark> pauseMarks(const std::vector<WordSegment>& words, const std::vector<bool>& protectedWords);

} // namespace sayloft::WrittenForm
