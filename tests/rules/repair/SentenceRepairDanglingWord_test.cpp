/*
 * Checks that a closing period or ellipsis is taken off when the text stops on a word that leaves
 * the sentence hanging, such as "the" or "and". The transformation is run on whole texts, then the
 * veto and the test for phrases that may end in "of" are checked on their own. Those two pull in
 * opposite directions: "a lot of." loses its period, while "taken care of." keeps it.
 */
#include "rules/repair/SentenceRepairDanglingWord.h"

#include "SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

using sayloft::testing::TextCase;
using sayloft::testing::through;
using sayloft::testing::tokens;

TEST(SentenceRepairDanglingWordTest, DropsTheFinalPeriodAfterADanglingWord)
{
    const std::vector<TextCase> cases = {
        {"and send it to the.", "and send it to the"},
        {"you and me and.", "you and me and"},
        {"a lot of.", "a lot of"},
        {"with the…", "with the"},
        {"with the...", "with the"},
        {"Bob and.", "Bob and"},
        {"My.", "My"},
        {"I need a.", "I need a"},
        {"I lost my\u2019.", "I lost my\u2019"},
        {"We know. Something to speak of.", "We know. Something to speak of"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(dropFinalPeriodAfterDanglingWord, c.in), c.out) << c.in;
}

TEST(SentenceRepairDanglingWordTest, KeepsFinishedSentencesAndIdioms)
{
    const std::vector<std::string> unchanged = {
        "I got an A.",
        "That's something I've never heard of.",
        "We have a lot to take care of.",
        "It's been taken care of.",
        "I need that taken care of.",
        "That I'm proud of.",
        "Nothing that I know of.",
        "It was never thought of.",
        "The end.",
        "Is it the?",
        "the,",
        "and;",
        "We sell apples etc.",
        "For example e.g.",
        "...",
        "send it to the ¶",
        "send it to the",
    };
    for (const std::string& text : unchanged)
        EXPECT_EQ(through(dropFinalPeriodAfterDanglingWord, text), text) << text;
}

TEST(SentenceRepairDanglingWordTest, DanglingWordVeto)
{
    // Unlike the transformation, this needs no period to act on: "send it to the" is already true.
    // A question mark or a ¶ at the end still turns the answer to false.
    EXPECT_TRUE(endsWithDanglingWord(tokens("send it to the")));
    EXPECT_TRUE(endsWithDanglingWord(tokens("Bob and.")));
    EXPECT_TRUE(endsWithDanglingWord(tokens("their\u2026")));
    EXPECT_FALSE(endsWithDanglingWord(tokens("The end.")));
    EXPECT_FALSE(endsWithDanglingWord(tokens("Is it the?")));
    EXPECT_FALSE(endsWithDanglingWord(tokens("etc.")));
    EXPECT_FALSE(endsWithDanglingWord(tokens("the ¶")));
    EXPECT_FALSE(endsWithDanglingWord(tokens("...")));
    EXPECT_FALSE(endsWithDanglingWord({}));
}

TEST(SentenceRepairDanglingWordTest, TrailingOfIdioms)
{
    // The final period is part of the condition: "It's been taken care of." passes and the same
    // words without it do not. A period inside the phrase also breaks it, as in "Heard. Of."
    EXPECT_TRUE(allowsTrailingOf(tokens("It's been taken care of.")));
    EXPECT_TRUE(allowsTrailingOf(tokens("I need that taken care of.")));
    EXPECT_TRUE(allowsTrailingOf(tokens("We have a lot to take care of.")));
    EXPECT_TRUE(allowsTrailingOf(tokens("Something I\u2019ve never heard of.")));
    EXPECT_FALSE(allowsTrailingOf(tokens("It's a lot of.")));
    EXPECT_FALSE(allowsTrailingOf(tokens("It's been taken care of")));
    EXPECT_FALSE(allowsTrailingOf(tokens("Heard. Of.")));
    EXPECT_FALSE(allowsTrailingOf({}));

    // This helper takes one lower-case string without its final mark, not a token list.
    EXPECT_TRUE(isIdiomaticTrailingOf(u"that's something i've never heard of"));
    EXPECT_TRUE(isIdiomaticTrailingOf(u"we have a lot to take care of"));
    EXPECT_TRUE(isIdiomaticTrailingOf(u"nothing that i know of"));
    EXPECT_FALSE(isIdiomaticTrailingOf(u"a lot of"));
    EXPECT_FALSE(isIdiomaticTrailingOf(u"the king of"));
}

} // namespace
} // namespace sayloft::SentenceRepair
