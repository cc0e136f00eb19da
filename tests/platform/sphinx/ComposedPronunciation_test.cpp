#include "platform/sphinx/ComposedPronunciation.h"

#include <gtest/gtest.h>

#include <map>

namespace sayloft {
namespace {

const std::map<std::string, std::string> dictionary = {
    { "semi", "S EH M IY" }, { "colon", "K OW L AH N" }, { "you", "Y UW" },
    { "tube", "T UW B" }, { "i", "AY" }, { "phone", "F OW N" }, { "x", "EH K S" }, { "ray", "R EY" },
    { "se", "S IY" }, { "p", "P IY" }, { "d", "D IY" }, { "f", "EH F" }, { "mi", "M IY" }, { "co", "K OW" }, { "lon", "L AA N" }, { "a", "AH" },
};

std::optional<std::string> lookup(const std::string& word)
{
    const auto found = dictionary.find(word);
    return found == dictionary.end() ? std::nullopt : std::optional(found->second);
}

TEST(ComposedPronunciation, AWordIsMadeOfTheFewestDictionaryParts)
{
    struct Case {
        const char* word;
        std::optional<std::string> phones;
    };
    const Case cases[] = {
        { "semicolon", "S EH M IY K OW L AH N" }, // two parts beat "se mi co lon"
        { "YouTube", "Y UW T UW B" },              // letters lower-cased
        { "iPhone", "AY F OW N" },                 // "i" may stand alone
        { "X-ray", "EH K S R EY" },                // each piece of a hyphenated word, a lone letter too
        { "tubex", std::nullopt },                 // a letter inside a word is no part of its own
        { "X-", "EH K S" },
        { "kubernetes", std::nullopt },            // no cut into known words
        { "semiz", std::nullopt },                 // "z" is not a word of its own
        { "R2D2", std::nullopt },                  // digits have no parts
        { "PDF", "P IY D IY EH F" },               // an acronym, letter by letter
        { "PDQ", std::nullopt },                   // a letter the dictionary lacks
        { "", std::nullopt },
        { "coloncoloncoloncoloncolon", std::nullopt }, // more than four parts
    };
    for (const auto& c : cases)
        EXPECT_EQ(pronunciation::composed(c.word, lookup), c.phones) << c.word;
}

} // namespace
} // namespace sayloft
