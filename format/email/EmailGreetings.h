#pragma once
// The greeting that opens a dictated e-mail: a greeting word ("Hi", "Dear", "Good morning" ...)
// and a recipient (a name with an optional title, a list of names, a relation with an optional
// name, a group, a casual address or a pet name). Much of the work is refusing capitalised
// sentence openers ("Thanks", "Please") and weekdays that only look like names.
//
// Patterns are assembled once, on thread-safe first use, and compiled through the shared regex
// cache; everything here is pure and may be called from any thread.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/RegexMatch.h"
#include "text/TextRange.h"

namespace sayloft::DeterministicFormat {

// --- Pattern pieces that stand on their own ---------------------------------------------------

// "(?i:" + the title abbreviations ("dr." ...), escaped, longest first, joined + ")".
const std::u16string& emailTitleAlternation();
// A relation word ("mom", "my aunt") with an optional following name, which may carry a title.
const std::u16string& emailRelationPattern();
// A title and a name core, or a name core that is neither a title nor starts with a closing word.
const std::u16string& emailNamePattern();
const std::u16string& emailRelationOrNamePattern();
// A relation, optionally "and" / "&" and a further relation or name ("Mom and Dad").
const std::u16string& emailRelationPairPattern();
// One to three pet names, optionally after "my".
const std::u16string& emailPetNamePattern();
// Optional correction or addition cues, a relation or name, then punctuation, "&", "and" or "or":
// what a further recipient looks like.
const std::u16string& emailContinuationPattern();
// A relation pair that ends at the end of the greeting.
const std::u16string& emailRelationRecipientPattern();
// A full name, more name cores after commas, and optionally "and" / "&" and one more.
const std::u16string& emailNameListPattern();
// The recipient alternatives in the order they are tried.
const std::u16string& emailGreetingTargetPattern();

// --- Greeting patterns (group 1 the greeting word, group 2 the recipient) -----------------------

// A greeting at the start of a longer text, with its punctuation and the white space after it.
const std::u16string& emailGreetingWithBodyPattern();
// A text that is nothing but a greeting.
const std::u16string& emailGreetingOnlyPattern();
// A greeting spoken without punctuation, recognised by the body word that follows it.
const std::u16string& emailGreetingBeforeBodyWordPattern();

// --- Operations --------------------------------------------------------------------------------

struct EmailGreeting {
    TextRange range;         // the whole greeting match; it starts at 0
    std::u16string recipient; // what stood after the greeting word ("John", "Mom and Dad")
};

// The first greeting found by the with-body pattern, else by the before-body-word pattern; no
// protected-range test.
std::optional<EmailGreeting> emailGreeting(std::u16string_view text);

// Group 1, a space, group 2, a comma and two line feeds: the greeting on a line of its own.
std::u16string greetingLineTemplate(const RegexMatch& match, std::u16string_view text);

// Maximal runs of letters of the lower-cased text, in order; every other character separates.
std::vector<std::u16string> lowercaseLetterRuns(std::u16string_view text);

using NameKeys = std::set<std::u16string>;
// The letter runs of a name, relation words in their standard form ("mum" -> "mother"), titles
// removed.
NameKeys emailNameKeys(std::u16string_view text);
// Two names denote the same person when their keys meet; an empty set meets nothing.
bool shareNameKey(const NameKeys& a, const NameKeys& b);

// The greeting addresses a casual word, a relation ("my mom") or a pet name, not a proper name.
bool isCasualRecipient(std::u16string_view recipient);

// "^" + pattern + "$" is found in the text (through the regex cache).
bool matchesWhole(std::u16string_view text, std::u16string_view pattern);

} // namespace sayloft::DeterministicFormat
