#include "rules/repair/HesitationComma.h"
#include "text/Text.h"
#include "text/TokenTests.h"

#include <gtest/gtest.h>

namespace sayloft::DeterministicFormat {
namespace {

// Asks the comma question the way the tidy pass does: for the first hesitation after a token
// ending with ",".
bool keepsComma(std::u16string_view text)
{
    const Tokens tokens = text::splitAtSpacesAndTabs(text);
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (hesitationWords().contains(wordForm(tokens[i])) && tokens[i - 1].ends_with(u",")) {
            const std::u16string p = wordForm(tokens[i - 1]);
            const std::u16string pp = i >= 2 ? wordForm(tokens[i - 2]) : std::u16string();
            return keepsCommaBeforeHesitation(tokens, i, p, pp);
        }
    }
    ADD_FAILURE() << "no hesitation after a comma in " << text::toUtf8(text);
    return false;
}

TEST(HesitationComma, TablesHaveTheirSizes)
{
    EXPECT_EQ(hesitationWords().size(), 12u);
    EXPECT_EQ(commaKeepingWords().size(), 40u);
    EXPECT_EQ(quantifierWords().size(), 9u);
    EXPECT_EQ(clauseStarterWords().size(), 47u);
    EXPECT_EQ(namePrecedingWords().size(), 17u);
    EXPECT_EQ(determinerWords().size(), 8u);
    EXPECT_EQ(toComplementWords().size(), 33u);
    EXPECT_EQ(questionWords().size(), 5u);
    EXPECT_EQ(sentenceStarterWords().size(), 38u);
    EXPECT_EQ(personalTitles().size(), 12u);
    EXPECT_EQ(surnameParticles().size(), 11u);
}

TEST(HesitationComma, Decision)
{
    struct Case {
        std::u16string text;
        bool keeps;
    };
    const Case cases[] = {
        {u"I was, um, going", false},
        {u"and, um, we left", true},                      // a new clause starts
        {u"the, um, the thing", true},                    // the word is repeated
        {u"some, um, the others", true},                  // quantifier before a clause starter
        {u"some, um, Others", true},                      // quantifier before a capital
        {u"some, um, 42", true},                          // quantifier before no letter
        {u"some, um, people", false},
        {u"I talked to, um, Sam about it", false},
        {u"who did you give it to, um, Sam?", true},      // a name addressed in a question
        {u"you gave it to, um, Sam?", false},             // ... but only in a question
        {u"which one goes to, um, Sam Lee!", true},
        {u"I want to, um, Sam, call me", true},           // addressed after "want to"
        {u"I walked to, um, Sam, then home", false},
        {u"was, um, Sam there", true},                    // a capital after a non-name word
        {u"was, um, The end", false},                     // ... unless it is a function word
        {u"with my, um, Sam", false},                     // a determiner before the name
        {u"the, um, like", true},
        {u"it was, um, you know", true},
        {u"is, um, I mean", true},
        {u"is, um, wait", true},
        {u"I was, um, uh", false},                        // nothing but hesitations follow
        {u"I was, um, uh, going", false},                 // every hesitation is skipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepsComma(c.text), c.keeps) << text::toUtf8(c.text);
}

TEST(HesitationComma, CapitalizedNameEnd)
{
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"Sam Lee, hi", u"Lee,"},
        {u"Maria de Souza? yes", u"Souza?"},
        {u"Maria de souza", u"Maria"},
        {u"Dr. J. Smith. Then", u"Smith."},
        {u"Smith. Then", u"Smith."},
        {u"sam", u"sam"},
        {u"A B C D E F G H", u"F"},                       // the scan covers six tokens
        {u"(Sam)\" said", u"(Sam"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(capitalizedNameEnd(text::splitAtSpacesAndTabs(c.text), 0), c.expected) << text::toUtf8(c.text);
    EXPECT_EQ(capitalizedNameEnd({u"Sam", lineBreakToken, u"Lee"}, 0), u"Sam");
}

TEST(HesitationComma, SentenceOpensWithQuestionWord)
{
    const Tokens tokens = text::splitAtSpacesAndTabs(u"Done. so where did it go um");
    EXPECT_TRUE(sentenceOpensWithQuestionWord(tokens, 6));
    EXPECT_FALSE(sentenceOpensWithQuestionWord(tokens, 1)); // the sentence starts at i
    EXPECT_FALSE(sentenceOpensWithQuestionWord(text::splitAtSpacesAndTabs(u"so then where um"), 3));
    EXPECT_FALSE(sentenceOpensWithQuestionWord({u"who", lineBreakToken, u"it", u"um"}, 3));
}

} // namespace
} // namespace sayloft::DeterministicFormat
