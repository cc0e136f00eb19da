#pragma once
// Introductory clause merging: "If you get a chance. Send me the file." becomes "If you get a
// chance, send me the file." when the recogniser cut a short condition off its main clause.
#include "rules/repair/SentenceRepairHelpers.h"

#include <optional>

namespace sayloft::SentenceRepair {

// The tokens with each cut-off introductory clause joined to the next sentence; never adds,
// removes or reorders tokens. Changes the list it is given in place.
Tokens mergeIntroClauseSentences(Tokens tokens);

// The sentence starting at s opens as a request ("please send", "let me", "can you", after at
// most two connectors).
bool startsWithRequest(Index s, const Tokens& tokens);

// How the sentence starting at s opens: none (a connector other than "then", or no clue), false
// (a request) or true (a subject with a modal, a subject contracted with "'ll"/"'d", or "then").
std::optional<bool> mainClauseStart(Index s, const Tokens& tokens);

// Whether the sentence a…b is an introductory clause to join to the next one. The sentence
// before it, when given, is its first and last index.
struct SentenceSpan {
    Index first = 0;
    Index last = 0;
};
bool isIntroClauseToMerge(Index a, Index b, std::optional<SentenceSpan> before, const Tokens& tokens);

// The token with its first letter lower-cased; unchanged for "I" and its contractions, for no
// letter, or when a number comes before the letter ("3D").
std::u16string lowercasingFirstLetter(std::u16string_view token);

} // namespace sayloft::SentenceRepair
