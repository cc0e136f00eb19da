#pragma once
// The shared view of a token list for sentence repair: token and character tests, where a
// sentence ends and starts, how long it is so far, abbreviations and greeting leads.
//
// Indices are signed: every rule may ask for a token before the first or past the last one,
// and such a token reads as the empty word.
#include "rules/repair/SentenceRepairWordClasses.h"
#include "text/BreakTokens.h"
#include "text/TokenTests.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sayloft::SentenceRepair {

using Index = std::ptrdiff_t;

// --- Tokens at an index (out of range: the empty token) --------------------------------------

Index tokenCount(const Tokens& tokens);
std::u16string_view tokenAt(Index index, const Tokens& tokens);
// The word at index of a word list; the empty word out of range.
const std::u16string& wordAt(Index index, const Words& words);
// normalizedWord of the token at index; the empty word out of range.
std::u16string keyAt(Index index, const Tokens& tokens);
bool isBreakAt(Index index, const Tokens& tokens);
// A line- or paragraph-break token, tested without copying.
bool isBreak(std::u16string_view token);

// --- Character tests on one token -------------------------------------------------------------

bool endsWith(std::u16string_view text, std::u16string_view suffix);
bool startsWith(std::u16string_view text, std::u16string_view prefix);
// The last UTF-16 unit, or 0 for the empty text (every mark tested here is one unit).
char16_t lastUnit(std::u16string_view text);
// The first code point, or 0 for the empty text.
char32_t firstCodePoint(std::u16string_view text);
// Ends with "." but not "..".
bool endsWithSingleFullStop(std::u16string_view token);
// The last character is ".", "?", "!" or "…".
bool endsWithSentenceMark(std::u16string_view token);
// A sentence end: a sentence mark last, or a break token.
bool endsSentence(std::u16string_view token);
bool startsWithUppercaseLetter(std::u16string_view word);
bool startsWithLowercaseLetter(std::u16string_view word);
bool startsWithNumber(std::u16string_view word);
bool startsWithLetter(std::u16string_view word);
bool endsWithLetter(std::u16string_view word);

// --- Sentences --------------------------------------------------------------------------------

// 13 keys whose period is no sentence end: "etc", "inc", "vs", "mr", … "approx".
const WordSet& abbreviationWords();

// The first index of the sentence holding index; index itself for 0 or less.
Index sentenceStartIndex(Index index, const Tokens& tokens);
// Tokens from the start of that sentence through index (1 at a sentence's first token).
Index sentenceWordCount(Index index, const Tokens& tokens);
// The sentence from start opens with a greeting ("hi", "hey", "hello", "dear", "morning",
// "good morning/afternoon/evening") and holds no comma after the greeting word before end.
bool isGreetingLead(Index start, Index end, const Tokens& tokens);

} // namespace sayloft::SentenceRepair
