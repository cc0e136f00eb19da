#pragma once
// A pronunciation for a word the dictionary lacks, made of the dictionary's own entries for its
// parts: "semicolon" is "semi" + "colon", "YouTube" "you" + "tube". PocketSphinx's letter-to-sound
// tool is not in Debian, and the words people add are mostly compounds of known words. Pure; any
// thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sayloft::pronunciation {

// The phones of an entry of the dictionary, or nothing when it has none.
using Lookup = std::function<std::optional<std::string>(const std::string& lowercaseWord)>;

// The word's letters (lower-cased; apostrophes and dots dropped) cut into the fewest dictionary
// words, their phones joined; at most four parts, each of two letters or more except "a" and
// "i"; each piece of a hyphenated word on its own, where a lone letter is a word too. An acronym of two to five capitals is spelled letter by letter. Nothing when no
// such cut exists.
std::optional<std::string> composed(std::string_view word, const Lookup& lookup);

} // namespace sayloft::pronunciation
