#pragma once
// Small tests and transformations on single tokens and texts, shared by the tidy pass, its
// decisions and the rules that need to recognise web addresses.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/BreakTokens.h"
#include "text/WordSet.h"

namespace sayloft::DeterministicFormat {

// --- Token forms ----------------------------------------------------------------------------

// The token without its leading and trailing characters that are not letters, marks or
// numbers ("(um)" gives "um", "U.S." gives "U.S").
std::u16string bareForm(std::u16string_view token);
// The bare form, lower-cased.
std::u16string wordForm(std::u16string_view token);

// Straight double and single quote, ”, ’, ")", "]" and "}".
bool isCloser(char16_t c);
// The token without its trailing closers.
std::u16string_view trimmingTrailingClosers(std::u16string_view token);

// --- Word tables -------------------------------------------------------------------------------

// 41 lower-case top-level domains.
const WordSet& topLevelDomains();
// 25 abbreviations that may end with a period without ending a sentence, without that period.
const WordSet& tidyAbbreviations();

// --- Tests ----------------------------------------------------------------------------------

// A web address, a host name (with optional path) or an e-mail address; trailing ".,!?;:" is
// ignored.
bool isWebAddress(std::u16string_view token);
// Dot-separated labels of letters, numbers and "-", the last a known (lower-case) top-level domain.
bool isDomainName(std::u16string_view host);
// The last character is a single unit among units ("," is; "," with a mark combined on it is not).
bool endsWithCharacterIn(std::u16string_view token, std::u16string_view units);
// After its trailing closers, the token ends with ".", "?", "!" or "…".
bool endsWithTerminalPunctuation(std::u16string_view token);
// After its trailing closers, the token ends with ".." or "…".
bool endsWithEllipsis(std::u16string_view token);
// The last character that is not a quote, ")", "]", space or tab.
std::optional<std::u16string> lastMeaningfulCharacter(std::u16string_view text);
// The first character that is a letter.
std::optional<std::u16string> firstLetter(std::u16string_view text);
bool containsLetter(std::u16string_view text);
bool containsUppercase(std::u16string_view text);
// First character upper-case, more than one character, and a lower-case one after the first
// ("Hello", "McDonald"; not "HELLO", "I").
bool isCapitalizedWord(std::u16string_view text);

enum class Casing { upper, lower };
// The first letter re-cased (full mapping), unless a number comes before it ("3pm").
std::u16string transformingFirstLetter(std::u16string_view token, Casing casing);
std::u16string capitalizingFirstLetter(std::u16string_view token);

// The token's straight and curly double quotes, in order.
std::u16string quoteCharacters(std::u16string_view token);
// Index of the last token that is not a break token.
std::optional<std::size_t> lastWordTokenIndex(const Tokens& tokens);
// After its trailing closers, the token ends with the period of an abbreviation ("Dr.", "a.m.", "U.S.").
bool isAbbreviation(std::u16string_view token);
// A five-digit ZIP code or ZIP+4, with any surrounding punctuation.
bool isZipCodeLike(std::u16string_view token);
// The text ends with an e-mail sign-off line and a line holding only a capitalised name.
bool endsWithClosingAndSignature(std::u16string_view text);

} // namespace sayloft::DeterministicFormat
