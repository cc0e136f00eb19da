#include "rules/repair/CasingDecisions.h"
#include "text/Text.h"

#include <gtest/gtest.h>

namespace sayloft::DeterministicFormat {
namespace {

struct IndexCase {
    std::u16string text;
    std::size_t index;
    bool expected;
};

Tokens tokensOf(std::u16string_view text)
{
    Tokens tokens = text::splitAtSpacesAndTabs(text);
    for (std::u16string& token : tokens) {
        if (token == u"¶")
            token = lineBreakToken;
    }
    return tokens;
}

TEST(CasingDecisions, TablesHaveTheirSizes)
{
    EXPECT_EQ(firstPersonWords().size(), 9u);
    EXPECT_EQ(functionWords().size(), 135u);
    EXPECT_EQ(commandVerbs().size(), 32u);
    EXPECT_EQ(objectPronouns().size(), 4u);
    EXPECT_EQ(commandLeadWords().size(), 32u);
    EXPECT_EQ(speechVerbs().size(), 32u);
    EXPECT_TRUE(functionWords().contains(u"couldn’t"));
}

TEST(CasingDecisions, ContinuesCapitalizedTitle)
{
    const IndexCase cases[] = {
        {u"to The House Of Wool", 1, true},
        {u"to The House Of Wool", 3, true},
        {u"it was The best", 2, false},
        {u"a Tale Of The Lost Key", 2, false}, // a function word before an article is lowered
        {u"a Tale Of The Lost Key", 3, true},
        {u"Out Of Time", 0, true},             // a chain of function words reaching a content word
        {u"of In The", 1, false},          // a chain stops at an article
        {u"of In The House", 1, false},    // ... even when a content word follows it
        {u"Please, Review it", 0, false},
        {u"Please Review it", 0, true},
        {u"Please \"\" Review", 0, false}, // next token has no bare form
        {u"The", 0, false},
        {u"The ¶ House", 0, false},        // a break token is a hard boundary
        {u"The ... House", 0, true},       // tokens without a bare form are skipped
        {u"The HOUSE", 0, false},
        {u"Of, The House", 0, false},      // punctuation on the word ends the run
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(continuesCapitalizedTitle(c.index, tokensOf(c.text)), c.expected) << text::toUtf8(c.text) << " @" << c.index;
}

TEST(CasingDecisions, LongRunOfCapitalizedFunctionWordsDoesNotRecurse)
{
    Tokens tokens(100000, u"Of");
    tokens.push_back(u"Wool");
    EXPECT_TRUE(continuesCapitalizedTitle(0, tokens));
}

TEST(CasingDecisions, ShouldLowercaseCommandVerb)
{
    const IndexCase cases[] = {
        {u"and Send me the file", 1, true},
        {u"and Send the file", 1, false},
        {u"Send me the file", 0, false},
        {u"and Let's go", 1, true},
        {u"and Let's Go", 1, false},
        {u"Let's go", 0, false},
        {u"so, Tell him", 1, true},
        {u"he said, Tell him", 2, false},
        {u"note: Tell him", 1, false},
        {u"the Send me", 1, false},          // "the" is no command lead word
        {u"Please Send me", 1, false},       // a capitalised lead keeps the verb
        {u"and Tell Me now", 1, true},
        {u"and Tell Him now", 1, false},     // "him" is no function word
        {u"and SEND me", 1, false},
        {u"and Send, me", 1, false},
        {u"and Send \"me", 1, false},        // the next word starts with punctuation
        {u"and Call him and Ann", 1, false},
        {u"and Call him and her", 1, false},
        {u"and Call him and I", 1, true},
        {u"and Send", 1, false},
        {u"— Send me", 1, true},
        {u"- Send me", 1, true},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(shouldLowercaseCommandVerb(c.index, tokensOf(c.text)), c.expected) << text::toUtf8(c.text) << " @" << c.index;
}

} // namespace
} // namespace sayloft::DeterministicFormat
