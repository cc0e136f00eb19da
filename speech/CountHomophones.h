#pragma once
// A count spoken aloud mends the words the recogniser hears for its numbers: "number to" between
// "number one" and "number three" is "number two"; likewise "too", "for" (four), "won" (one) and
// "ate" (eight), only where a neighbouring marker of the count demands that value. Every other
// word, and each word's timing, stays as heard. Pure function; any thread.
#include "platform/WordSegment.h"

#include <vector>

namespace sayloft::WrittenForm {

// The words with each count homophone mended; words inside `protectedWords` (spoken addresses)
// are never changed.
std::vector<WordSegment> mendCountHomophones(std::vector<WordSegment> words, const std::vector<bool>& protectedWords);

} // namespace sayloft::WrittenForm
