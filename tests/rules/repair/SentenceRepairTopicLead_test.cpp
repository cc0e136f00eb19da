/*
 * Checks the rule that turns a short topic sentence into the opening of the next one: "About the
 * budget. We need" becomes "About the budget, we need". Tables of text run through
 * joinTopicLeadSentences for joins and refusals, and topicLeadSentenceEnd is called directly for
 * the index at which a lead ends. The joined result has as many tokens as the input, since just a
 * mark and a capital change.
 */
#include "rules/repair/SentenceRepairTopicLead.h"

#include "SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

using sayloft::testing::TextCase;
using sayloft::testing::through;
using sayloft::testing::tokens;

TEST(SentenceRepairTopicLeadTest, JoinsLeadsToTheirClauses)
{
    // The period becomes a comma and the next word loses its capital, except for "I", as the
    // "Regarding Friday" row shows. A greeting closed by one comma may stand before the lead. In
    // the last row two leads in one text are joined independently.
    const std::vector<TextCase> cases = {
        {"About the budget. We need more money.", "About the budget, we need more money."},
        {"As for Friday. Let's move the call.", "As for Friday, let's move the call."},
        {"Regarding the invoice. Please send it again.", "Regarding the invoice, please send it again."},
        {"When it comes to pricing. It depends on the size.", "When it comes to pricing, it depends on the size."},
        {"Regarding Friday. I can't make it.", "Regarding Friday, I can't make it."},
        {"Hi Sam, about the trip. We leave at noon.", "Hi Sam, about the trip, we leave at noon."},
        {"Good morning, about the trip. We leave at noon.", "Good morning, about the trip, we leave at noon."},
        {"Thanks! In terms of cost. The plan works.", "Thanks! In terms of cost, the plan works."},
        {"Regarding it. Send the file.", "Regarding it, send the file."},
        {"With regards to the launch. It went well overall.", "With regards to the launch, it went well overall."},
        {"About the budget. We need more. As for the team. They're fine.",
            "About the budget, we need more. As for the team, they're fine."},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(joinTopicLeadSentences, c.in), c.out) << c.in;
}

TEST(SentenceRepairTopicLeadTest, LeavesOtherSentencesAlone)
{
    // "About" is held to more than the other leads: "About Friday" and "About it" stay, while "As
    // for Friday" and "Regarding it" join above. It is also refused after a sentence ending in a
    // period or question mark. A comma inside the topic, a break after it, or a following sentence
    // such as "Maybe later" stops the join too.
    const std::vector<std::string> unchanged = {
        "About 5 minutes. We should leave.",
        "I talked to him. About the budget. We need more.",
        "About the budget, the plan. We need more.",
        "Hi Sam, Tom, about the trip. We leave at noon.",
        "Well, hi, about the trip. We leave at noon.",
        "About Friday. I can't make it.",
        "About it. We need more.",
        "Really? About the budget. We need more.",
        "About the budget. Maybe later.",
        "About the budget. ¶ We need more.",
        "About the budget. New line we need more.",
        "As, for Friday. We can meet.",
        "About the budget we need. Send it.",
        "About the budget. Great stuff.",
        "Regarding the budget.",
    };
    for (const std::string& text : unchanged)
        EXPECT_EQ(through(joinTopicLeadSentences, text), text) << text;
}

TEST(SentenceRepairTopicLeadTest, LeadSentenceEnd)
{
    // The result is the index of the token that carries the period: "As" is 0, so "schedule." is
    // 4.
    EXPECT_EQ(topicLeadSentenceEnd(0, tokens("As far as the schedule. It works.")), 4);
    // Eight words after "Regarding" are still a lead, ending at index 8; the next check adds a
    // ninth and gets no result.
    EXPECT_EQ(topicLeadSentenceEnd(0, tokens("Regarding one two three four five six seven eight. Done.")), 8);
    EXPECT_EQ(topicLeadSentenceEnd(0, tokens("Regarding one two three four five six seven eight nine. Done.")),
        std::nullopt);
    EXPECT_EQ(topicLeadSentenceEnd(0, tokens("Regarding the budget")), std::nullopt); // no period
    EXPECT_EQ(topicLeadSentenceEnd(0, tokens("Regarding")), std::nullopt);
    EXPECT_EQ(topicLeadSentenceEnd(1, tokens("So about the budget. We")), std::nullopt); // not a sentence start
    // An index before the first token or past the last gives no result instead of reading outside
    // the list.
    EXPECT_EQ(topicLeadSentenceEnd(-1, tokens("About the budget.")), std::nullopt);
    EXPECT_EQ(topicLeadSentenceEnd(7, tokens("About the budget.")), std::nullopt);
}

TEST(SentenceRepairTopicLeadTest, EdgeInputsKeepTheirLength)
{
    EXPECT_TRUE(joinTopicLeadSentences({}).empty());
    const Tokens breaks = tokens("§ ¶");
    EXPECT_EQ(joinTopicLeadSentences(breaks), breaks);
    // Here "about." carries its own period and has no topic, so even a lead word followed by the
    // end of the list leaves the tokens as they are.
    const Tokens marks = tokens(". , … about.");
    EXPECT_EQ(joinTopicLeadSentences(marks), marks);
}

} // namespace
} // namespace sayloft::SentenceRepair
