#pragma once
// Small questions the filler decisions ask about the words around a filler: the word before or
// after a position, whether a correction, a question or a verb lies ahead or behind, whether the
// speaker restarted the phrase. Each reads a bounded UTF-16 window of the text (never converted
// to UTF-8, so a window cut inside a surrogate pair does no harm); all positions are UTF-16 units.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/TextRange.h"

namespace sayloft::SpokenFillers {

// The filler key of a word: lower case, "’" as "'", and ".,!?;:…" and double quotes trimmed
// from both ends ("It’s," gives "it's").
std::u16string wordKey(std::u16string_view word);

// The word's last UTF-16 unit is one of marks (every mark tested is a single unit).
bool endsWithAny(std::u16string_view word, std::u16string_view marks);

// The window of at most `units` before / from a position, cut at the ends of the text.
std::u16string_view windowBefore(std::u16string_view text, std::size_t position, std::size_t units);
std::u16string_view windowAfter(std::u16string_view text, std::size_t position, std::size_t units);
// Pieces between blanks, tabs and newlines, empty pieces dropped.
std::vector<std::u16string_view> fillerWords(std::u16string_view text);

// True when no span shares a unit with the range (and for no spans).
bool isOutsideProtectedRanges(const TextRange& range, const TextRanges& spans);

// A self-correction follows a sentence-initial filler: "no", "wait", "scratch", "correction",
// "I meant" or "let me correct".
bool leadingCorrectionFollows(std::u16string_view text, std::size_t position);
// A self-correction follows an interjected filler: a correction cue word, "I mean" or "I meant".
bool correctionCueFollows(std::u16string_view text, std::size_t position);

// Key of the last word in the 40 units before the position; empty when there is none.
std::u16string wordKeyBefore(std::u16string_view text, std::size_t position);
// Key of the first word in the 40 units from the position; empty when there is none.
std::u16string wordKeyAfter(std::u16string_view text, std::size_t position);

// A "?" comes before any sentence end or newline.
bool questionAhead(std::u16string_view text, std::size_t position);
// The sentence ends in a tag question after a comma ("..., right?").
bool tagQuestionAhead(std::u16string_view text, std::size_t position);
// A clause verb (or a word of four or more characters ending in "ed") among the last words of
// the current clause before the position.
bool verbBefore(std::u16string_view text, std::size_t position);
// The words ahead reach a "?" without a new clause starting with a finite verb.
bool directQuestionAhead(std::u16string_view text, std::size_t position);
// A finite verb among the next five words, before any punctuation.
bool finiteVerbAhead(std::u16string_view text, std::size_t position);

struct RepeatCheck {
    enum class Kind { removable, notRemovable, noRepeat };
    Kind kind = Kind::noRepeat;
    // For removable: the repeated words after the filler and the blanks after them.
    TextRange range;

    bool operator==(const RepeatCheck&) const = default;
};

// Whether the words right after a filler repeat the last words before it ("to the, you know,
// the store"), and whether the repetition may be cut. beforeEnd is the end of the word before
// the filler, afterStart the start of the word after it.
RepeatCheck repeatedPhraseAfterFiller(std::u16string_view text, std::size_t beforeEnd, std::size_t afterStart);

} // namespace sayloft::SpokenFillers
