/*
 * Covers the joining of a sentence with a fragment that a false period cut off from it. A fragment
 * can go back to the sentence before, with or without a comma, or forward as a topic lead to the
 * sentence after. Most of the work is in telling fragments from real sentence ends, so the list of
 * texts that must stay as they are is the longer one. Sender lines such as "From Anna and Tom"
 * have their own helper, which is checked directly.
 */
#include "rules/repair/SentenceRepairFalseBreaks.h"

#include "SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

using sayloft::testing::TextCase;
using sayloft::testing::through;
using sayloft::testing::tokens;

TEST(SentenceRepairFalseBreaksTest, RepairsContinuations)
{
    // Joining drops the period and lowers the next capital. "Put it in. In the drawer." gets a
    // comma because "in in" would otherwise run together. In the topic lead case "About the
    // budget" joins forward to "we need more money", and the period after "round" stays.
    const std::vector<TextCase> cases = {
        // A: a trailing prepositional phrase
        {"I left the keys on the table. In the kitchen.", "I left the keys on the table in the kitchen."},
        {"Put it in. In the drawer.", "Put it in, in the drawer."},
        {"We met for lunch. At the new place downtown.", "We met for lunch at the new place downtown."},
        // B: "you know," and a phrase
        {"Call me tomorrow. You know, at lunch.", "Call me tomorrow, you know, at lunch."},
        // C: a focus adverb
        {"I like fruit. Especially apples.", "I like fruit, especially apples."},
        {"We should go out. Especially when it rains.", "We should go out, especially when it rains."},
        // D: "instead of", "rather than"
        {"Let's take the train. Instead of the bus.", "Let's take the train instead of the bus."},
        {"We can walk there. Rather than the car.", "We can walk there rather than the car."},
        // topic lead pre-pass
        {"Good news all round. About the budget. We need more money.",
            "Good news all round. About the budget, we need more money."},
        {"I left it on the table. In my car.", "I left it on the table in my car."},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(repairFalseSentenceBreaks, c.in), c.out) << c.in;
}

TEST(SentenceRepairFalseBreaksTest, KeepsRealSentenceEnds)
{
    const std::vector<std::string> unchanged = {
        "Thanks John. For everything.",
        "Happy birthday to you. From Anna and Tom",
        "I saw them all, twice. In the morning.",
        "Hi everyone at the office. About the trip.",
        "Good morning team. In the meantime.",
        "Please call Dr. In the morning.",
        "We sell apples etc. In the market.",
        "We met in the U.S. In the summer.",
        "I met him e.g. In the hall.",
        "I left the keys on the table.. In the kitchen.",
        "I left the keys on the table… In the kitchen.",
        "I left the keys on the table. ¶ In the kitchen.",
        "I left the keys on the table ¶ In the kitchen.",
        "I left the keys on the table. New line in the kitchen.",
        "Call me tomorrow. You know at lunch.",
        "I will stay. Instead, call me.",
        "I will stay here. Instead of that we should go.",
        "I went out early. In fact we should go.",
        "We left it there. 5 more boxes.",
        "We bought some fruit. Mainly we need money.",
    };
    for (const std::string& text : unchanged)
        EXPECT_EQ(through(repairFalseSentenceBreaks, text), text) << text;
}

TEST(SentenceRepairFalseBreaksTest, TopicLeadAfterAPhraseStaysALead)
{
    // With text after it, "About the budget." leads what follows and is not pulled back.
    EXPECT_EQ(through(repairFalseSentenceBreaks, "We went over the plan. About the budget. Great news overall."),
        "We went over the plan. About the budget. Great news overall.");
    // With nothing after it, the same phrase joins backward without a comma.
    EXPECT_EQ(through(repairFalseSentenceBreaks, "We went over the plan. About the budget."),
        "We went over the plan about the budget.");
    // "Send it again." can act as the main clause, so the lead joins forward with a comma. "Great
    // news overall." above cannot, and there all three sentences stay apart.
    EXPECT_EQ(through(repairFalseSentenceBreaks, "We went over the plan. About the budget. Send it again."),
        "We went over the plan. About the budget, send it again.");
}

TEST(SentenceRepairFalseBreaksTest, SenderAttribution)
{
    // The first argument is the index where the attribution starts; 4 lies past the two tokens of
    // "From Anna". Either case of "from" works, and names may be linked by "and" or "&". A missing
    // name, an article or a trailing "--" makes the answer false.
    EXPECT_TRUE(isSenderAttribution(0, tokens("From Anna and Tom")));
    EXPECT_TRUE(isSenderAttribution(0, tokens("With Anna & Tom.")));
    EXPECT_TRUE(isSenderAttribution(0, tokens("from Anna")));
    EXPECT_FALSE(isSenderAttribution(0, tokens("From")));
    EXPECT_FALSE(isSenderAttribution(0, tokens("From the team")));
    EXPECT_FALSE(isSenderAttribution(0, tokens("From Anna --")));
    EXPECT_FALSE(isSenderAttribution(0, tokens("To Anna")));
    EXPECT_FALSE(isSenderAttribution(4, tokens("From Anna")));
}

TEST(SentenceRepairFalseBreaksTest, EdgeInputsKeepTheirLength)
{
    // Whole token lists are compared here, which checks the count as well as the spelling. "In."
    // could open a fragment but has no sentence before it to join, and lists made of breaks or
    // marks have no words to work on.
    EXPECT_TRUE(repairFalseSentenceBreaks({}).empty());
    const Tokens single = tokens("In.");
    EXPECT_EQ(repairFalseSentenceBreaks(single), single);
    const Tokens breaks = tokens("¶ ¶ §");
    EXPECT_EQ(repairFalseSentenceBreaks(breaks), breaks);
    const Tokens marks = tokens(". . . , ! …");
    EXPECT_EQ(repairFalseSentenceBreaks(marks), marks);
}

} // namespace
} // namespace sayloft::SentenceRepair
