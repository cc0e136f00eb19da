// The judgement on interjected fillers, one table per step family, run through one token pass.
#include "rules/fillers/SpokenFillersDecisions.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/rules/fillers/SpokenFillersTestSupport.h"
#include "text/Text.h"

namespace sayloft {
namespace {

using testing::afterOnePass;
using testing::expectOnePass;
using testing::FillerCase;

void expectKept(std::initializer_list<std::string> inputs, bool capitalizeFirst = true)
{
    for (const std::string& input : inputs)
        EXPECT_EQ(afterOnePass(input, capitalizeFirst), input);
}

TEST(SpokenFillersDecisions, ComparisonAfterACopulaStays)
{
    expectKept({"it looks, like, huge", "it's, like, red", "It tastes, like, chicken", "He felt, like, ten feet tall"});
    // A function word or an -ing form after the copula lets the filler go on to be judged.
    expectOnePass({
        {"it was, like, the best", "it was the best"},
        {"it was, like, amazing", "it was amazing"},
    });
}

TEST(SpokenFillersDecisions, MeaningfulLikeStays)
{
    expectKept({
        "He said no!, like, we go", // the sentence already ended
        "about, like, 5 minutes",  // an approximation
        "we like, like, it",       // "like" after "like"
        "The colours are bright, like, red, green, and blue.",
        "The colours are bright, like, red, and blue.",
        "a city, like, Paris",     // an example name
        "A, you know, B",          // list labels
        "i, like, ii",
        "It's what we, like, like.", // the next filler closes the clause
    });
    // Two filler items are no approximation; an enumeration needs a copula before it.
    expectOnePass({
        {"about, like, you know, 5 minutes", "about 5 minutes"},
        {"The colours bright, like, red, green, and blue.", "The colours bright, red, green, and blue."},
        {"a city, like, Is", "a city Is"},
    });
}

TEST(SpokenFillersDecisions, JoinsAfterAFunctionWord)
{
    expectOnePass({
        {"I, like, think so", "I think so"},
        {"to, like, get it done", "to get it done"},
        {"So, like, we should go", "So we should go"},
        {"We like, you know, pizza", "We like pizza"},
        {"the problem is, like, we don't know", "the problem is, we don't know"},
        {"it is, like, what we need", "it is, what we need"},
        {"we can, like, is it", "we can is it"},
        {"I want to, like, the thing is broken", "I want to, the thing is broken"},
    });
}

TEST(SpokenFillersDecisions, JoinsAfterAContentWord)
{
    expectOnePass({
        {"the thing, like, is broken", "the thing is broken"},
        {"my friend, like, she's funny", "my friend, she's funny"},
        {"We built a thing, like, yesterday", "We built a thing yesterday"},
        {"A big thing, like, yesterday", "A big thing, yesterday"},
        {"A big thing, like, you know, 5 boxes", "A big thing 5 boxes"},
        {"caf\u00e9, like, ok \U0001F600", "caf\u00e9, ok \U0001F600"},
    });
}

TEST(SpokenFillersDecisions, InterjectionsAndCorrectionsKeepTheirComma)
{
    expectOnePass({
        {"The plan, like, okay, works", "The plan, okay, works"},
        {"Monday, like, no wait, Tuesday", "Monday, no wait, Tuesday"},
        {"Monday, you know, I mean Tuesday", "Monday, I mean Tuesday"},
        {"Monday, like, actually Tuesday", "Monday, actually Tuesday"},
    });
}

TEST(SpokenFillersDecisions, DirectQuestionsAfterTheFiller)
{
    expectOnePass({
        {"So, you know, is he coming?", "So, is he coming?"},
        {"The thing, you know, is it broken?", "The thing, is it broken?"},
        {"That, you know, is it broken?", "That, is it broken?"},
        {"They, you know, are they coming?", "They, are they coming?"},
        {"So, you know, don't you agree?", "So, don't you agree?"},
        // No question, or a question that is no inversion.
        {"So, you know, is fine.", "So is fine."},
        {"So, you know, is there?", "So is there?"},
        {"So, you know, is that we know it?", "So is that we know it?"},
    });
}

TEST(SpokenFillersDecisions, Restarts)
{
    expectOnePass({
        {"I went to the, you know, the store", "I went to the store"},
        {"We need to, like, we need to fix it", "We need to fix it"},
        {"I went to the store, like, the store is closed", "I went to the store, the store is closed"},
    });
}

TEST(SpokenFillersDecisions, RepeatedYouAtASentenceStart)
{
    expectOnePass({
        {"You, you know, you should try it", "You should try it"},
        {"It works. You, you know, you should try it", "It works. You should try it"},
        {"It works!\nYou, you know, you should try it", "It works!\nYou should try it"},
        // Not at a sentence start, or no repeated "you": the comma stays.
        {"and you, you know, you should try it", "and you, you should try it"},
        {"You, you know, we should try it", "You, we should try it"},
    });
    // With the dictation continuing a sentence, the very start is skipped altogether.
    EXPECT_EQ(afterOnePass("You, you know, you should try it", false), "You, you know, you should try it");
}

TEST(SpokenFillersDecisions, OutcomesOfOneMatch)
{
    const std::u16string text = u"I went to the, you know, the store";
    const SpokenFillers::InterjectedFiller filler{TextRange{10, 15}, TextRange{10, 3}, TextRange{13, 10}, TextRange{25, 3}};
    const SpokenFillers::InterjectedDecision decision = SpokenFillers::decideInterjectedFiller(text, filler, true);
    EXPECT_EQ(decision.outcome, SpokenFillers::InterjectedOutcome::restartJoin);
    EXPECT_EQ(decision.removable, (TextRange{25, 4}));
}

} // namespace
} // namespace sayloft
