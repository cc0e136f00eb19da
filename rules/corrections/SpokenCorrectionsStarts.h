#pragma once
// Where a rule pattern's match can begin. Every rule pattern opens with a lead of one known shape
// (a number after a blank, a listed word after a word edge, a blank after a sentence mark ...);
// a cheap test of that shape lets the rule loop try the costly pattern only where a match can
// start, and it gives exactly the matches a search from every position would.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>

namespace sayloft::SpokenCorrections {

struct StartShape {
    // The pattern text the shape describes: it applies to a pattern that begins with it.
    std::u16string prefix;
    // A match may begin at the start of the text ("^").
    bool atTextStart = false;
    // A match may begin at a blank right after ".", "!", "?" or "," ("(?<=[.!?,])[ \t]+").
    bool blankAfterMark = false;
    // Units a match may begin with, whatever comes before them.
    std::u16string symbols;
    // After a blank or word edge ("(?<!\S)" or "\b"): a digit, a capital, or one of the words
    // (lower case; letter case is ignored when comparing).
    bool digits = false;
    bool capitals = false;
    std::vector<std::u16string> words;
};

// The shapes of the rule patterns' leads.
const std::vector<StartShape>& startShapes();
// The first shape whose prefix opens the pattern, or nullptr.
const StartShape* startShapeOf(std::u16string_view pattern);

// Lower-case words that every match of the pattern holds (letter case aside), from literal
// groups that stand outside every group of a one-sequence pattern.
std::vector<std::u16string> requiredWordsOf(std::u16string_view pattern);

// False only when no match of a pattern that opens with the shape can begin at `index`.
// Non-ASCII text is never ruled out: letter case folding may turn it into the letters sought.
bool mayStartAt(const StartShape& shape, std::u16string_view text, std::size_t index);

// The first match that begins at or after `from`: the one matcher.find(from) gives. With a
// shape, the pattern is tried only where the shape lets a match begin, position by position in
// text order. The matcher must use transparent, non-anchoring bounds, so that each try sees the
// whole text exactly as the plain search does; its text must be `text`.
bool findMatchFrom(icu::RegexMatcher& matcher, const StartShape* shape, std::u16string_view text, std::size_t from);

} // namespace sayloft::SpokenCorrections
