#pragma once
// Split domain names: "Visit example. com." becomes "Visit example.com." when the recogniser
// wrote a spoken "dot" as a sentence end after a word that announces a web address.
#include "rules/repair/SentenceRepairHelpers.h"

#include <optional>

namespace sayloft::SentenceRepair {

// "ai", "io", "com", "net", "org".
const WordSet& spokenDomainEndings();
// "visit", "called", "named", "via" (and "check out", tested apart).
const WordSet& webAddressCueWords();
// 62 function words never taken for a domain name or the word between cue and name.
const WordSet& nonNameWords();

// The list with each split domain name merged into one token; otherwise unchanged (the list it
// is given comes back as it is when nothing merges).
Tokens rejoinSplitDomains(Tokens tokens);
// The token's ending in lower case when it is a domain ending followed by exactly ".", "?" or
// "!" (or nothing, when allowBare): "com.", "COM?"; never "Com".
std::optional<std::u16string> spokenDomainEnding(std::u16string_view token, bool allowBare);
// Whether a web-address cue stands before the name at index j (directly, or with one plain
// word between).
bool hasWebAddressCue(Index j, const Tokens& tokens);

} // namespace sayloft::SentenceRepair
