#pragma once
// The filler remover's regular expressions. Each is compiled once, lazily, with no flags, through
// the formatter's shared pattern cache; the texts are constants and always compile.
#include <string_view>

#include <unicode/regex.h>

namespace sayloft::SpokenFillers {

// Counts filler cues ("like," or "you know," at the text start or after punctuation); decides nothing.
std::u16string_view fillerCueRegexPattern();
// A lead word (a conjunction, or yeah/okay/ok/well at a sentence or clause start), "like," and
// any further "you know," / "like," items. Group 1 is the lead; group 2 (lookahead) the next word.
std::u16string_view conjunctionLikeRegexPattern();
// The text after a conjunction run starts with a number or a quantity ("and like, five minutes").
std::u16string_view quantityStartRegexPattern();

// A capitalised "Like," / "You know," at a sentence start; group 1 (lookahead) is the next word.
std::u16string_view leadingFillerRegexPattern();
// Group 1 the previous word, group 2 the comma-separated filler run, group 3 (lookahead) the next word.
std::u16string_view interjectedFillerRegexPattern();
// Group 1 the previous word; the fillers stand right before ".", "!" or "…".
std::u16string_view trailingFillerRegexPattern();

std::u16string_view romanNumeralRegexPattern();
std::u16string_view listLabelRegexPattern();
// Text that ends at the start of a sentence (sentence mark and blanks, or a newline).
std::u16string_view sentenceEndRegexPattern();
// A filler that closes its clause ("like." or "you know" at the end of the text).
std::u16string_view fillerAtEndRegexPattern();

const icu::RegexPattern* fillerCueRegex();
const icu::RegexPattern* conjunctionLikeRegex();
const icu::RegexPattern* quantityStartRegex();
const icu::RegexPattern* leadingFillerRegex();
const icu::RegexPattern* interjectedFillerRegex();
const icu::RegexPattern* trailingFillerRegex();
const icu::RegexPattern* romanNumeralRegex();
const icu::RegexPattern* listLabelRegex();
const icu::RegexPattern* sentenceEndRegex();
const icu::RegexPattern* fillerAtEndRegex();

} // namespace sayloft::SpokenFillers
