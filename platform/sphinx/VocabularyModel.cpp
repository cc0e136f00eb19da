/*
 * Turns phrases into the text of a bigram model by counting. splitPhrases cuts each phrase into
 * the word lists that distinctWords and arpaText take. arpaText counts words and neighbouring
 * pairs, takes the well-known words out of the total, and writes the shares as log10 values. No
 * state is kept between calls.
 */
#include "platform/sphinx/VocabularyModel.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace sayloft::vocabularymodel {
namespace {

// The share of a word's bigram mass kept for the pairs seen after it; the rest backs off.
constexpr double seenPairShare = 0.8;
// The unigram of a well-known word.
constexpr double wellKnownProbability = 1e-7;

std::string log10Text(double p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::log10(p));
    return text;
}

} // namespace

std::vector<std::vector<std::string>> splitPhrases(const std::vector<std::string>& phrases)
{
    std::vector<std::vector<std::string>> split;
    for (const std::string& phrase : phrases) {
        std::istringstream in(phrase);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        // An empty list would count as one more phrase end in arpaText's endShare.
        if (!words.empty())
            split.push_back(std::move(words));
    }
    return split;
}

std::vector<std::string> distinctWords(const std::vector<std::vector<std::string>>& phrases)
{
    std::vector<std::string> words;
    std::set<std::string> seen;
    for (const auto& phrase : phrases) {
        for (const std::string& word : phrase) {
            if (seen.insert(word).second)
                words.push_back(word);
        }
    }
    return words;
}

std::string arpaText(const std::vector<std::vector<std::string>>& phrases, const WellKnown& wellKnown)
{
    std::map<std::string, double> unigrams;
    std::map<std::pair<std::string, std::string>, double> bigrams;
    std::map<std::string, double> pairsAfter; // pairs counted after each word
    double total = 0;
    for (const auto& phrase : phrases) {
        for (std::size_t i = 0; i < phrase.size(); ++i) {
            unigrams[phrase[i]] += 1;
            total += 1;
            if (i + 1 < phrase.size()) {
                bigrams[{ phrase[i], phrase[i + 1] }] += 1;
                pairsAfter[phrase[i]] += 1;
            }
        }
    }
    // Without a word endShare could come to 0 / 0.
    if (unigrams.empty())
        return {};
    std::set<std::string> known;
    // With the well-known words out of the total, the other words and the sentence end share the
    // whole mass.
    for (const auto& [word, count] : unigrams) {
        if (wellKnown && wellKnown(word)) {
            known.insert(word);
            total -= count;
        }
    }

    // The sentence end takes the share of a word that ends a phrase; the start is never predicted.
    const double endShare = static_cast<double>(phrases.size()) / (total + static_cast<double>(phrases.size()));
    std::ostringstream arpa;
    arpa << "\\data\\\n"
         << "ngram 1=" << unigrams.size() + 2 << "\n"
         << "ngram 2=" << bigrams.size() << "\n\n"
         << "\\1-grams:\n"
         << "-99.0000 <s> 0.0000\n"
         << log10Text(endShare) << " </s> 0.0000\n";
    for (const auto& [word, count] : unigrams) {
        // For "comma" and "number two" with "two" well known, total is 2 and endShare 2 / 4 = 0.5,
        // so "comma" and "number" get 0.25 each (-0.6021) and "two" gets -7.0000. "number" starts
        // a pair, so its back-off weight is 0.2 (-0.6990).
        const double p = known.contains(word) || total <= 0 ? wellKnownProbability : (1 - endShare) * count / total;
        arpa << log10Text(p) << ' ' << word << ' '
             << (pairsAfter.contains(word) ? log10Text(1 - seenPairShare) : std::string("0.0000")) << '\n';
    }
    arpa << "\n\\2-grams:\n";
    // Pairs after one word split 0.8 by their counts: "two" as the only follower of "number" gets
    // all of it (-0.0969), far above its unigram.
    for (const auto& [pair, count] : bigrams)
        arpa << log10Text(seenPairShare * count / pairsAfter[pair.first]) << ' ' << pair.first << ' ' << pair.second << '\n';
    arpa << "\n\\end\\\n";
    return arpa.str();
}

} // namespace sayloft::vocabularymodel
