#pragma once
// The closing phrases and the abbreviation and name-particle sets read by several rules.
#include <string>

#include "text/WordSet.h"

namespace sayloft::DeterministicFormat {

// The 37 e-mail closing phrases joined with "|", longer phrases before the shorter ones they
// begin with; rules embed it inside "(?i:" ... ")" groups.
const std::u16string& closingPhrases();

// Sets of lower-case words; entries that end in a full stop are tested with it ("mr.").
const WordSet& commonAbbreviations();
const WordSet& titleAbbreviations();
const WordSet& extendedAbbreviations();
const WordSet& nameParticles();

} // namespace sayloft::DeterministicFormat
