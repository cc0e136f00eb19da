// Rules 3 to 9: amounts, quantities, counts, slots and nouns.
#include <gtest/gtest.h>

#include "tests/rules/corrections/SpokenCorrectionsTestSupport.h"

namespace sayloft {
namespace {

using testing::expectResolutions;
using testing::expectUnchanged;
using testing::resolved;

// Gives the identifier of the single edit made, so a test can tell which rule did the work and not
// just that the text came out right. With no edit it gives "(none)" and with more than one
// "(several)", which equal no identifier expected here, so the comparison fails with a readable
// reason.
std::u16string onlyRule(const std::string& input)
{
    FormatEdits edits;
    testing::resolved(input, true, &edits);
    return edits.size() == 1 ? edits[0].rule : u"(" + std::u16string(edits.size() == 0 ? u"none" : u"several") + u")";
}

TEST(AmountCorrections, KeepTheNewNumberAndUnitAsSpoken)
{
    // The new side is kept in the form it was spoken: "four cups" stays in words although the old
    // count was a digit. Words after the correction survive, as in "3 cups, sorry, 4 cups of
    // flour". The same value said twice, as with the apples, still collapses to one.
    expectResolutions({
        {"It costs 20 dollars, no wait, 25 dollars.", "It costs 25 dollars."},
        {"1 dollar, sorry, 2 dollars", "2 dollars"},
        {"It is 1,200.50 euros, sorry, 1,300 euros.", "It is 1,300 euros."},
        {"twenty pounds, no, twenty five pounds", "twenty five pounds"},
        {"fifty euros, sorry, sixty euros", "sixty euros"},
        {"3 large boxes, sorry, 4 large boxes", "4 large boxes"},
        {"Get 2 large boxes, sorry, 2 small boxes.", "Get 2 small boxes."},
        {"3 cups, sorry, 4 cups of flour", "4 cups of flour"},
        {"Add 3 cups, no, four cups.", "Add four cups."},
        {"2 apples, no, 2 apples", "2 apples"},
        {"2 cups, no, 2 spoons", "2 spoons"},
        {"two glasses of water, sorry, two bottles", "two bottles"},
    });
    // Similar sentences go to different rules: digits with a currency word, amounts in words,
    // equal nouns with a new count, and an equal count with a new noun.
    EXPECT_EQ(onlyRule("It costs 20 dollars, no wait, 25 dollars."), u"explicit-money-unit-correction");
    EXPECT_EQ(onlyRule("fifty euros, sorry, sixty euros"), u"explicit-spoken-money-correction");
    EXPECT_EQ(onlyRule("3 large boxes, sorry, 4 large boxes"), u"explicit-spoken-quantity-correction");
    EXPECT_EQ(onlyRule("2 cups, no, 2 spoons"), u"explicit-unit-swap-correction");
}

// The same corrections as a recogniser that writes numbers gives them: counts of ten and above,
// amounts and any number with a unit in digits.
TEST(AmountCorrections, ResolveTheWrittenDigitForms)
{
    expectResolutions({
        {"20 pounds, no, 25 pounds", "25 pounds"},
        {"50 euros, sorry, 60 euros", "60 euros"},
        {"Add 3 cups, no, 4 cups.", "Add 4 cups."},
        {"2 glasses of water, sorry, 2 bottles", "2 bottles"},
        {"It costs $20, no wait, $25.", "It costs $25."},
        {"The budget is 28,500 dollars, no wait, 30,000 dollars.", "The budget is 30,000 dollars."},
        {"It grew 15%, sorry, 16%.", "It grew 16%."},
        {"It grew 15 percent, sorry, 16 percent.", "It grew 16 percent."},
        {"The rate is 3.5, sorry, 3.75.", "The rate is 3.75."},
    });
    // The same amounts written in words go to the spoken-money rule; in digits they fall under the
    // money-unit rule.
    EXPECT_EQ(onlyRule("50 euros, sorry, 60 euros"), u"explicit-money-unit-correction");
    // In the first text a verb follows the new amount, so it begins a clause of its own. In the
    // second the currency changes.
    expectUnchanged({
        "20 dollars, no, 30 dollars are left",
        "It is 20 dollars, no wait, 25 euros",
    });
}

TEST(AmountCorrections, LeaveChoicesRatiosAndClausesAlone)
{
    // Each text differs from a resolving one in a single respect: another currency, "Either"
    // opening a choice, "7 out of 10" as a ratio, a verb after the new amount, or a reporting verb
    // before it. "2 cups, no, 3 spoons" changes count and unit together, whereas a change of only
    // one of them resolves.
    expectUnchanged({
        "20 dollars, no wait, 25 euros",
        "Either 20 dollars, no, 30 dollars",
        "I got 7 out of 10 dollars, no wait, 20 dollars",
        "twenty dollars, no, thirty dollars are left",
        "3 cups of flour, sorry, 4 cups of flour",
        "1 mile, sorry, 2 miles",
        "2 cups, no, 3 spoons",
        "He said 20 dollars, no wait, 25 dollars.",
    });
}

TEST(CountSlotAndNounCorrections, Resolve)
{
    // With two counts before the cue, the nearer one changes: 3 toppings become 4 and the 2 pizzas
    // stay. The words between the old count and the cue, such as "tickets for Friday", are kept.
    expectResolutions({
        {"Book 3 tickets for Friday, make it 4.", "Book 4 tickets for Friday."},
        {"Order 2 pizzas with 3 toppings, make it 4", "Order 2 pizzas with 4 toppings"},
        {"Go to gate 12 B, no wait, 14 C.", "Go to gate 14 C."},
        {"Meet at room 4 B, sorry, 5 A.", "Meet at room 5 A."},
        {"Bring the red folder, sorry, the blue folder.", "Bring the blue folder."},
        {"I want a coffee, make it a tea.", "I want a tea."},
        {"Take the blue shirt, make it the red one.", "Take the red one."},
        {"Park by the old car, I mean, the new car.", "Park by the new car."},
    });
    EXPECT_EQ(onlyRule("Book 3 tickets for Friday, make it 4."), u"explicit-deferred-count-correction");
    EXPECT_EQ(onlyRule("Go to gate 12 B, no wait, 14 C."), u"explicit-labeled-slot-correction");
    EXPECT_EQ(onlyRule("Bring the red folder, sorry, the blue folder."), u"explicit-short-noun-correction");
}

TEST(CountSlotAndNounCorrections, LeaveWhatIsNoCorrectionAlone)
{
    // Small differences block the edit: words after the new count, a lower-case slot letter, a
    // noun replaced without an adjective on either side, or the same noun repeated.
    expectUnchanged({
        "Book 3 tickets for Friday, make it 4, please.",
        "Meet at room 4 B, sorry, 5 a.",
        "Take the shirt, make it the jacket.",
        "Park near the car, I mean, the red car.",
        "Sarah's laptop, sorry, the tablet",
        "Bring the folder, sorry, the folder.",
    });
}

TEST(CountSlotAndNounCorrections, CapitalisesTheNewDeterminerAtTheStartOnlyWhenAsked)
{
    // The new phrase moves to the start of the text, where its own "the" was lower case. The flag
    // alone decides whether it takes over the capital.
    EXPECT_EQ(resolved("The red folder, sorry, the blue folder", true), "The blue folder");
    EXPECT_EQ(resolved("The red folder, sorry, the blue folder", false), "the blue folder");
}

} // namespace
} // namespace sayloft
