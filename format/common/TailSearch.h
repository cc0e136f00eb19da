#pragma once
// Searching only the end of a text for a pattern that can match nowhere else, so a rule that
// asks about the text before each of its matches stays linear in the text's length. Pure; any
// thread.
#include <cstddef>
#include <string_view>

#include <unicode/regex.h>

namespace sayloft::DeterministicFormat {

// Whether `pattern` matches `text`, for a pattern anchored at the text's end ("…\s*$" or "…$")
// whose every match, white space at the end aside, either is at most `longestMatch` code units
// long or contains such a match of its own at its end (a word alternation, e.g. "no, sorry"
// holds "sorry"). Only the last `longestMatch` units before the trailing white space, and one
// more unit for a "\b" at the start, are searched; the answer is that of the whole text.
bool hasMatchAtEnd(const icu::RegexPattern* pattern, std::u16string_view text, std::size_t longestMatch);

} // namespace sayloft::DeterministicFormat
