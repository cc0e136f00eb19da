#pragma once
// An e-mail address dictated as words: "sam underscore lee at example dot com" →
// "sam_lee@example.com".
#include "rules/literals/SpokenLiterals.h"
#include "text/WordSet.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sayloft::DeterministicFormat {

// "dot", "underscore", "dash", "hyphen", "minus", "plus" and their characters.
const std::unordered_map<std::u16string, char16_t>& emailSymbolWords();
// Determiners skipped in front of a written domain ("the", "my", …).
const WordSet& domainDeterminers();
// Words that never begin an address, so "meet at", "I'm at" and "is at" stay as spoken.
const WordSet& emailStopWords();

// A piece of a local part or one domain label, case unchanged; nothing for a break token,
// a token holding "@", or one without a letter.
std::optional<std::u16string> emailPart(std::u16string_view token);

// A piece of an address and the number of tokens it used.
struct EmailPiece {
    std::u16string text;
    std::size_t consumed = 0;

    bool operator==(const EmailPiece&) const = default;
};

std::optional<EmailPiece> spokenEmailLocalPart(const Tokens& tokens, std::size_t start);
std::optional<EmailPiece> spokenEmailDomain(const Tokens& tokens, std::size_t start);
// One or two labels spoken apart in front of a written domain ("my cool site.io" → "coolsite.io").
std::optional<EmailPiece> joinedEmailDomain(const Tokens& tokens, std::size_t start);

LiteralMatch convertSpokenEmail(const Tokens& tokens, std::size_t at);

} // namespace sayloft::DeterministicFormat
