#pragma once
// Removes the discourse fillers "like" and "you know" from a tidied transcript where they only
// pad speech, and keeps "like" where it carries meaning. A "like" is only ever removed where a
// comma sets it off: "I like it", "it looks like rain" and "like five minutes" stay as spoken.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rules/common/FormatEdit.h"
#include "text/TextRange.h"

namespace sayloft::SpokenFillers {

// Texts longer than this many characters (grapheme clusters) are returned unchanged.
inline constexpr std::size_t maximumCharacters = 8000;
// Texts with more filler cues than this are returned unchanged.
inline constexpr std::size_t maximumCues = 80;
// The token pass runs until the text settles, at most this many times.
inline constexpr int maximumTokenPasses = 4;
// The rule identifier of the one edit the remover records.
inline constexpr std::u16string_view ruleIdentifier = u"spokenFiller";

// The text without its filler "like" and "you know". capitalizeFirst: the text's first word
// starts a sentence (otherwise a filler at the very start is left alone, since the dictation
// continues a sentence already on screen). Appends at most one edit (before = the whole input,
// after = the result). Never fails: over the limits, or when fewer than two words would remain,
// the input comes back unchanged and nothing is recorded.
std::u16string remove(std::u16string_view text, bool capitalizeFirst, FormatEdits& edits);

// The number of matches of the filler-cue pattern (fillerCueRegex), counted in one linear scan;
// counting stops once it passes stopAfter. The pattern itself would rescan a run of white space
// from each newline in it.
std::size_t fillerCueCount(std::u16string_view text, std::size_t stopAfter);

// One planned change of a token pass, in UTF-16 units of the pass input.
struct Replacement {
    TextRange range;
    std::u16string text;

    bool operator==(const Replacement&) const = default;
};

// One pass over sentence-initial, interjected and trailing fillers; every change is planned on
// the unchanged input and applied at the end, a change that overlaps an earlier one dropped.
std::u16string removeTokenFillers(std::u16string_view text, bool capitalizeFirst);

// The planned changes applied to the text: sorted by location (stably), overlapping ones dropped.
std::u16string applyReplacements(std::u16string_view text, std::vector<Replacement> replacements);

} // namespace sayloft::SpokenFillers
