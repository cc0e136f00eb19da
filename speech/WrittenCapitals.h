#pragma once
// Which recognised words are written with capitals: "I" and its contractions, weekday and month
// names (not "may" and "march", which the formatter's date rules decide), proper nouns from the
// word list, a possible name from the list right after a greeting ("hi will", "thank you bill") or where a
// spoken correction replaces it by a certain name ("to john, no wait, to sarah"),
// and every sentence's first word; never a word of a spoken address. Only letters' case changes,
// never the letters themselves. Pure functions over an immutable list; any thread.
#include "speech/ProperNounList.h"

#include <string>
#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

// The written spelling of each word. `sentenceStarts` and `protectedWords` have one entry per word.
std::vector<std::string> writtenCapitals(const std::vector<std::string_view>& words,
    const std::vector<bool>& sentenceStarts, const std::vector<bool>& protectedWords,
    const ProperNounList& names);

} // namespace sayloft::WrittenForm
