#pragma once
// Where sentences start, counted in the whitespace-separated tokens the break planners and the
// spoken number list work on, and the small per-token tests they share. Pure; any thread.
#include <string_view>
#include <vector>

namespace sayloft::DeterministicFormat {

// The index of every token whose predecessor ends a sentence (".", "!" or "?", possibly closed by
// quotes or brackets), ascending; never 0 or the number of tokens. "Dr.", "e.g." and single-letter
// initials such as "J." end no sentence.
std::vector<int> sentenceStartTokenIndices(std::u16string_view text);

// "[.!?]["'’”)\]]*$": the token ends with a sentence mark, perhaps closed by quotes or brackets.
bool tokenEndsSentence(std::u16string_view token);
// "[.!?]["'’”)\]]+$": the same with at least one closing quote or bracket after the mark.
bool endsWithClosedSentenceMark(std::u16string_view token);
// "^\p{L}\.$": one letter and a full stop.
bool isSingleLetterInitial(std::u16string_view token);
// Whether the first letter of the token is lower case (false when it holds no letter).
bool firstLetterIsLowercase(std::u16string_view token);

} // namespace sayloft::DeterministicFormat
