// Whole dictations as the recogniser writes them (lower case, punctuation spoken as words),
// through the Tidy level and then the list rule that lays them out.
#include "format/lists/AnnouncedLists.h"
#include "format/lists/SpokenNumberList.h"
#include "format/lists/SpokenSemicolonList.h"
#include "format/tidy/TidyLevel.h"

#include "../LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

std::u16string tidied(std::string_view raw)
{
    return tidyLevel(text::fromUtf8(raw), true, true);
}

TEST(SpokenListsDictation, CountedItemsBecomeANumberedList)
{
    const std::u16string text = tidied(
        "okay here's my shopping list for the weekend comma number one comma buy milk and eggs comma number two comma "
        "can we book the room for saturday comma and number three comma pick up the dry cleaning period then i'm done "
        "for today");
    FormatEdits edits;
    EXPECT_EQ(testing::printable(applySpokenNumberList(text, edits)),
        testing::printable(u"Okay here's my shopping list for the weekend:\n\n1. Buy milk and eggs.\n"
                           u"2. Can we book the room for saturday?\n3. Pick up the dry cleaning.\n\nThen I'm done for today."));
    EXPECT_EQ(testing::ruleIds(edits), std::vector<std::u16string>{std::u16string(spokenNumberListRule)});
}

TEST(SpokenListsDictation, SpokenSemicolonsBecomeABulletedList)
{
    const std::u16string text = tidied(
        "three things colon buy milk semicolon call the bank about the loan semicolon and pay the rent period then we "
        "can finally relax");
    FormatEdits edits;
    EXPECT_EQ(testing::printable(applySpokenSemicolonList(text, edits)),
        testing::printable(u"Three things:\n\n- Buy milk.\n- Call the bank about the loan.\n- Pay the rent.\n\n"
                           u"Then we can finally relax."));
    EXPECT_EQ(testing::ruleIds(edits), std::vector<std::u16string>{std::u16string(spokenSemicolonListRule)});
}

// The same dictations with the items' numbers written as a recogniser that writes numbers gives
// them: the spoken counters ("number one", "three things") stay words and the lists are laid out
// around the digits.
TEST(SpokenListsDictation, ItemsWithWrittenNumbers)
{
    FormatEdits edits;
    EXPECT_EQ(testing::printable(applySpokenNumberList(tidied("number one comma buy milk comma number two comma call Sam at 3:30 "
                                                              "comma number three comma pay 1,200 dollars rent period"),
                  edits)),
        testing::printable(u"1. Buy milk.\n2. Call Sam at 3:30.\n3. Pay 1,200 dollars rent."));
    EXPECT_EQ(testing::printable(applySpokenSemicolonList(tidied("three things colon call Sam at 3:30 semicolon pay 1,200 dollars "
                                                                 "semicolon book 2 rooms for the 17th"),
                  edits)),
        testing::printable(u"Three things:\n\n- Call Sam at 3:30.\n- Pay 1,200 dollars.\n- Book 2 rooms for the 17th."));
    EXPECT_EQ(testing::printable(applyAnnouncedLists(tidied("I have 3 things to buy: A, milk, B, eggs, and C, bread."), edits)),
        testing::printable(u"I have 3 things to buy:\n\nA. Milk.\nB. Eggs.\nC. Bread."));
}

// Each rule leaves the other kinds' dictations to their own rule.
TEST(SpokenListsDictation, EachRuleLeavesTheOtherKinds)
{
    const std::u16string semicolons = tidied("two things colon pack the car semicolon lock the door period then drive");
    const std::u16string numbers = tidied("number one comma pack the car comma number two comma lock the door period then drive");
    FormatEdits edits;
    EXPECT_EQ(applySpokenNumberList(semicolons, edits), semicolons);
    EXPECT_EQ(applyAnnouncedLists(semicolons, edits), semicolons);
    EXPECT_EQ(applySpokenSemicolonList(numbers, edits), numbers);
    EXPECT_EQ(applyAnnouncedLists(numbers, edits), numbers);
    EXPECT_TRUE(edits.empty());
}

} // namespace
} // namespace sayloft::DeterministicFormat
