#pragma once
// Spoken punctuation: "period", "comma", "question mark" and "exclamation point" become marks
// on the word before them; "new line" and "new paragraph" become break tokens.
#include "text/BreakTokens.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace sayloft::SpokenPunctuation {

// This rule's own word key: non-alphanumerics trimmed from both ends, then lower-cased
// ("Period." gives "period"; a break token gives "nl" or "pp"). Apostrophes are left alone.
std::u16string tokenKey(std::u16string_view token);

// "period" → ".", "comma" → ",".
const std::unordered_map<std::u16string, std::u16string>& markWords();
// 49 words after which "period" or "comma" is a noun ("a grace period", "the oxford comma").
const std::unordered_set<std::u16string>& nounLeadWords();
// 10 words after which "new line" / "new paragraph" stay words ("new line of code").
const std::unordered_set<std::u16string>& breakContinuationWords();
// Whether the two keys after "new line" / "new paragraph" make the words a noun: the first is one
// of breakContinuationWords, unless it counts items ("item", "items", "number", "numbers") and a
// count follows it ("item one new line item two" is the next item of a sequence, "add a new line
// item" a noun, "add new line in 2 places" a noun too).
bool continuesBreakWordsAsNoun(std::u16string_view next, std::u16string_view afterNext);
// 10 articles, determiners and possessives before which "new line" / "new paragraph" stay words
// ("we need a new paragraph about the budget", "each new line"); not when the word ends in a mark.
// Words that also end a clause ("one", "this", "that") are left out: "step one new line" breaks.
const std::unordered_set<std::u16string>& breakNounLeadWords();

// The break token the spoken words at index stand for ("new line", "new paragraph"), or none;
// none for a negative index or one without a token after it, and none where the words are a noun
// (after one of breakNounLeadWords, or before one of breakContinuationWords).
std::optional<std::u16string> breakMarker(std::ptrdiff_t index, const Tokens& tokens);

// Whether tokens hold a word token (a token that is no break token).
bool containsWordToken(const Tokens& tokens);
// Puts mark on the last word token, replacing a mark it already ends with unless the rest of
// the token holds a full stop ("U.S." + "," gives "U.S.,"); with no word token the mark is dropped.
void attachMark(std::u16string_view mark, Tokens& tokens);
// The key of the last word token; empty when there is none.
std::u16string lastWordKey(const Tokens& tokens);

// The rewrite over a whole token list. Never fails; break tokens pass through.
Tokens apply(const Tokens& tokens);

} // namespace sayloft::SpokenPunctuation
