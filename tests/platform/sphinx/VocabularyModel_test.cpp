/*
 * Checks how spoken phrases become a small language model: they are split into words, gathered
 * into a list of distinct words and written as ARPA text. That text goes through a temporary file
 * into sphinxbase, whose counts and scores then show which pairs it holds.
 */
#include "platform/sphinx/VocabularyModel.h"

#include <gtest/gtest.h>

#include <sphinxbase/logmath.h>
#include <sphinxbase/ngram_model.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace sayloft {
namespace {

using vocabularymodel::arpaText;
using vocabularymodel::distinctWords;
using vocabularymodel::splitPhrases;

TEST(VocabularyModel, PhrasesSplitOnBlanksAndEmptyOnesGo)
{
    const auto split = splitPhrases({ "new  paragraph", "", "   ", "comma" });
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0], (std::vector<std::string> { "new", "paragraph" }));
    // A repeated word keeps its first place: "one" is taken from "number one", and the later
    // phrase "one" adds nothing.
    EXPECT_EQ(distinctWords(splitPhrases({ "number one", "number two", "one" })),
        (std::vector<std::string> { "number", "one", "two" }));
    EXPECT_EQ(arpaText({}), "");
}

// The text is read by sphinxbase itself, and the pairs of a phrase come out likelier than words
// that never follow each other.
TEST(VocabularyModel, SphinxbaseReadsTheModelAndPrefersThePhrasesPairs)
{
    const std::string path = ::testing::TempDir() + "/vocabulary-test.arpa";
    {
        // The inner scope closes the stream, so the whole text is in the file before sphinxbase
        // reads it.
        std::ofstream out(path);
        out << arpaText(splitPhrases({ "exclamation point", "exclamation mark", "number two", "number three", "comma", "semicolon" }));
    }
    logmath_t* lmath = logmath_init(1.0001, 0, 0);
    ngram_model_t* model = ngram_model_read(nullptr, path.c_str(), NGRAM_ARPA, lmath);
    std::remove(path.c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(ngram_model_get_counts(model)[0], 10u); // eight words, <s> and </s>
    // Two pairs start with "exclamation" and two with "number"; the one-word phrases add none.
    EXPECT_EQ(ngram_model_get_counts(model)[1], 4u);
    int32 used = 0;
    // The scored word comes first, the word before it second; `used` receives the length of the
    // n-gram found, 2 for a listed pair.
    const int32 pointAfterExclamation = ngram_bg_score(model, ngram_wid(model, "point"), ngram_wid(model, "exclamation"), &used);
    EXPECT_EQ(used, 2);
    const int32 commaAfterExclamation = ngram_bg_score(model, ngram_wid(model, "comma"), ngram_wid(model, "exclamation"), &used);
    EXPECT_EQ(used, 1); // backed off
    EXPECT_GT(pointAfterExclamation, commaAfterExclamation);
    EXPECT_GT(ngram_bg_score(model, ngram_wid(model, "two"), ngram_wid(model, "number"), &used),
        ngram_bg_score(model, ngram_wid(model, "point"), ngram_wid(model, "number"), &used));
    ngram_model_free(model);
    logmath_free(lmath);
}

} // namespace
} // namespace sayloft
