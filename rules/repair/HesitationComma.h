#pragma once
// Hesitation words, and whether the comma before a dropped hesitation stays
// ("I was, um, going" loses it; "and, um, we left" keeps it).
#include <cstddef>
#include <string>
#include <string_view>

#include "text/BreakTokens.h"
#include "text/WordSet.h"

namespace sayloft::DeterministicFormat {

const WordSet& hesitationWords();
const WordSet& commaKeepingWords();
const WordSet& quantifierWords();
const WordSet& clauseStarterWords();
const WordSet& namePrecedingWords();
const WordSet& determinerWords();
const WordSet& toComplementWords();
const WordSet& questionWords();
const WordSet& sentenceStarterWords();
const WordSet& personalTitles();
const WordSet& surnameParticles();

// tokens: as split by the tidy pass; i: index of the hesitation; p: word form of the kept token
// before it (the one ending with the comma); pp: word form of the kept token before that one
// (empty when none). True when the comma stays.
bool keepsCommaBeforeHesitation(const Tokens& tokens, std::size_t i, std::u16string_view p, std::u16string_view pp);
// The token at which a capitalised name starting at j ends (trailing closers removed), or the
// token at j when no name starts there.
std::u16string capitalizedNameEnd(const Tokens& tokens, std::size_t j);
// The sentence holding index i opens (first or second word) with who, whom, what, which or where.
bool sentenceOpensWithQuestionWord(const Tokens& tokens, std::size_t i);

} // namespace sayloft::DeterministicFormat
