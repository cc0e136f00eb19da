/*
 * Compares a search limited to the end of a text with a search of the whole text, using
 * end-anchored patterns on random input. Each text is built from word and whitespace pieces, then
 * cut at every length, and both searches must agree on each prefix.
 */
#include "format/common/TailSearch.h"

#include "text/RegexCache.h"
#include "text/RegexMatch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

// The end-anchored context tests of the parenthetical filler, whose longest word is "because".
const std::u16string endPatterns[] = {
    u"(?i)\\b(?:to|the|a|an|my|your|our|their)\\s*$",
    u"(?i)\\b(?:no(?:[ ,]+sorry)?|sorry|wait)\\s*$",
    u"(?i)\\b(?:can|could|would|should|will|might|may|must|to|the|a|an|our|your|my|their|and|but|or|if|because|as)$",
};

// Searching the tail must answer as searching the whole text does, wherever the text is cut.
TEST(TailSearchTest, AnswersAsTheWholeTextForEveryPrefix)
{
    // Near misses such as "xa" and "becausey" test word boundaries: a tail starting at the "a" of
    // "xa" would see a boundary that the whole text does not have. The emoji takes two code units,
    // so some prefixes end between its halves.
    const std::vector<std::u16string> pieces = { u"the", u"The", u"their", u"theirs", u"a", u"xa", u"no", u"No",
        u"sorry", u"wait", u"because", u"becausey", u"as", u"to", u"my", u"lunch", u"report", u",", u" ", u"  ",
        u"\t", u"\n", u"\u00A0", u"\u2003", u".", u"\u00DF", u"\U0001F600", u" , , , ", u"can", u"Should" };
    // A fixed seed with plain modulo repeats the same texts on each run, so a failure can be
    // reproduced.
    std::mt19937 random(20261215);
    std::size_t compared = 0;
    for (int round = 0; round < 400; ++round) {
        std::u16string text;
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        for (const std::u16string& pattern : endPatterns) {
            const icu::RegexPattern* compiled = regex(pattern);
            ASSERT_NE(compiled, nullptr);
            for (std::size_t end = 0; end <= text.size(); ++end) {
                const std::u16string_view prefix = std::u16string_view(text).substr(0, end);
                ASSERT_EQ(hasMatchAtEnd(compiled, prefix, 16), regex::hasMatch(compiled, prefix))
                    << "pattern " << std::string(pattern.begin(), pattern.end()) << " prefix length " << end;
                ++compared;
            }
        }
    }
    // Guards against a loop that passes because it compared too little.
    EXPECT_GT(compared, 10000u);
}

} // namespace
} // namespace sayloft::DeterministicFormat
