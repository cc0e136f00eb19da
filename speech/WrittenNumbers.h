#pragma once
// Numbers in written form, as a writer types them: spoken number words become digits where
// common style uses digits. Counts of ten and above ("30 chairs", "28,500"), any number with a
// unit, currency or percent ("6 months", "50 cents", "15%"), decimals ("3.5"), clock times
// ("3:30", "10:45", "9 a.m.", "7 o'clock"), days in a date ("August 21st", "June 3"), ordinals
// of ten and above ("17th"), years ("2026") and digits read one by one after a number cue
// ("555 0142", ZIP codes as one group). One to nine stay words in running prose ("one of them",
// "the first chapter"), as does a count after "number" ("number one", "number twelve") that a
// spoken list is built from; a run of number words that reads as no single number ("five six")
// stays as spoken. Pure functions; any thread, no blocking.
#include "platform/WordSegment.h"

#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

// The tokens after the numbers are written, each with a protected flag. A token made of several
// words ("twelve hundred forty" → "1,240", "nine a m" → "9 a.m.") starts at its first word's
// start frame and ends at its last word's end frame.
struct NumberTokens {
    std::vector<WordSegment> tokens;
    std::vector<bool> protectedTokens;
};

// Protected words (spoken addresses) pass through unchanged and are never part of a number.
NumberTokens writtenNumbers(const std::vector<WordSegment>& words, const std::vector<bool>& protectedWords);

// For each token, whether it is "march" or "may" used as a month: before a day or a year
// ("march 3rd", "may 2026") unless a subject or a modal comes before it ("we march 2 miles"),
// or after a word that puts a month in time ("in march", "since may", "early march").
std::vector<bool> monthsInDates(const std::vector<std::string_view>& tokens);

} // namespace sayloft::WrittenForm
