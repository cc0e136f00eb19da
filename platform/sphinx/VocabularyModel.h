#pragma once
// The small language model of the words people dictate (spoken punctuation, counts, greetings
// and closings, the user's own words), interpolated with the installed model so that "comma" wins
// over "common": each phrase gives its words as unigrams and its word pairs as bigrams, in the
// ARPA text sphinxbase reads. Pure functions; any thread.
#include <functional>
#include <string>
#include <vector>

namespace sayloft::vocabularymodel {

// The phrases' words, each phrase split on white space; empty phrases are skipped.
std::vector<std::vector<std::string>> splitPhrases(const std::vector<std::string>& phrases);

// The distinct words of the phrases, in their first order.
std::vector<std::string> distinctWords(const std::vector<std::vector<std::string>>& phrases);

// Words the installed model already expects often ("thanks", "two"): made likelier only after
// the words of their phrases, since a boost of their own would put them in place of their
// sound-alikes everywhere ("two" for "to").
using WellKnown = std::function<bool(const std::string& word)>;

// An ARPA bigram model of the phrases: unigrams by how often a word occurs (a well-known word
// next to none), bigrams for the pairs inside a phrase (backing off to the unigrams), and the
// sentence marks "<s>" and "</s>". Nothing when no phrase has a word.
std::string arpaText(const std::vector<std::vector<std::string>>& phrases, const WellKnown& wellKnown = {});

} // namespace sayloft::vocabularymodel
