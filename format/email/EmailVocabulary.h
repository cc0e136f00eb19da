#pragma once
// The word tables of the e-mail greeting, closing and signature rules: sets tested by exact
// membership of a lower-cased word, lists joined into pattern alternations in the order given,
// and the relation words' standard forms.
//
// Every table is immutable after its thread-safe first use; any thread, never blocks.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "text/WordSet.h"

namespace sayloft::DeterministicFormat {

// --- Sets (lower-case words, exact membership) -----------------------------------------------

// Casual address ("bro", "buddy", ...): a recipient that is one of these is casual.
const WordSet& emailBuddyWords();
// Pet names and forms of address; also joined (longest first) into the pet-name pattern.
const WordSet& emailPetNames();
// "dr", "mr", "mrs", "ms", "prof": dropped from name keys; a signature word that is one fails.
const WordSet& personTitleWords();
// A signature candidate starting with one of these is an instruction, not a name.
const WordSet& imperativeVerbs();
// Words that are never part of a signature name.
const WordSet& nonNameWords();
// Added to nonNameWords by the bounded-closing replacement.
const WordSet& boundedClosingExtraNonNameWords();
// Taken out of that exclusion again when a comma or line break separates closing and name.
const WordSet& nameLikeWords();
// A signature name starting with one of these is refused.
const WordSet& signaturePronouns();

// --- Relation words and their standard forms -------------------------------------------------

std::span<const std::pair<std::u16string_view, std::u16string_view>> relationSynonyms();
// "mom" -> "mother"; nothing for a word without a standard form.
std::optional<std::u16string_view> relationStandardForm(std::u16string_view lowercaseWord);

// --- Lists that become pattern alternations (pattern text, order kept) -------------------------

std::span<const std::u16string_view> emailGreetingWords();
std::span<const std::u16string_view> emailOpenerWords();
std::span<const std::u16string_view> emailBodyStartWords();
std::span<const std::u16string_view> emailRelationWords();
std::span<const std::u16string_view> emailGroupWords();
std::span<const std::u16string_view> emailClosingWords();
std::span<const std::u16string_view> emailContinuationCueWords();
std::span<const std::u16string_view> affectionateClosings();
std::span<const std::u16string_view> formalClosings();
std::span<const std::u16string_view> buddyAddressWords();
// "all right", "alright", "okay", "ok", "anyway", "so", "and": the signature pattern reads the
// first five, the courtesy patterns the first six, the closing block all seven.
std::span<const std::u16string_view> closingLeadInWords();

} // namespace sayloft::DeterministicFormat
