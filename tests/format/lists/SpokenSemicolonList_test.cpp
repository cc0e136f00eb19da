#include "format/lists/SpokenSemicolonList.h"

#include "../LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

using testing::expectLayout;

const std::u16string bulleted(spokenSemicolonListRule);

TEST(SpokenSemicolonList, WorkedExampleIsOneWholeTextEdit)
{
    const std::u16string text = u"Three things colon buy milk semicolon call mom semicolon and pay rent. Then relax.";
    FormatEdits edits;
    const std::u16string result = applySpokenSemicolonList(text, edits);
    EXPECT_EQ(result, u"Three things:\n\n- Buy milk.\n- Call mom.\n- Pay rent.\n\nThen relax.");
    EXPECT_EQ(edits, (FormatEdits{{bulleted, text, result}}));
}

TEST(SpokenSemicolonList, BulletsTheItems)
{
    expectLayout(applySpokenSemicolonList, {
        // The heading keeps what stood before "colon"; no tail, no tail paragraph.
        {u"Three things to buy today colon milk semicolon eggs semicolon bread.",
            u"Three things to buy today:\n\n- Milk.\n- Eggs.\n- Bread.", {bulleted}},
        // A word that holds a capital keeps it; digits and mixed case in the separators.
        {u"2 tasks colon iPhone case SEMICOLON and pay rent. Then go.", u"2 tasks:\n\n- iPhone case.\n- Pay rent.\n\nThen go.",
            {bulleted}},
        // A question or exclamation that ends the list stays with the last item.
        {u"Two things colon is it packed semicolon is it locked? Then go.",
            u"Two things:\n\n- Is it packed.\n- Is it locked?\n\nThen go.", {bulleted}},
        {u"Two steps colon pack semicolon lock it! Then go.", u"Two steps:\n\n- Pack.\n- Lock it!\n\nThen go.", {bulleted}},
        // Tabs, runs of spaces and a line break inside an item; the first letter after a bracket.
        {u"Six items colon a  semicolon\tb semicolon c semicolon d\ne semicolon (f) semicolon 42. Done.",
            u"Six items:\n\n- A.\n- B.\n- C.\n- D\ne.\n- (F).\n- 42.\n\nDone.", {bulleted}},
        // Only the spoken word separates: a control character in the text stays in its item.
        {u"Two things colon pack\u001E semicolon lock.", u"Two things:\n\n- Pack\u001E.\n- Lock.", {bulleted}},
        // A protected span after the list's sentence mark does not stop it.
        {u"Two things colon pack semicolon lock. See \"the plan\".", u"Two things:\n\n- Pack.\n- Lock.\n\nSee \"the plan\".",
            {bulleted}},
    });
}

TEST(SpokenSemicolonList, LeavesTextThatIsNoSemicolonList)
{
    const std::vector<std::u16string> unchanged{
        u"I have three things colon buy milk semicolon call mom semicolon and pay rent.", // not at the start
        u"Three things colon apples semicolon pears.",    // count differs
        u"One thing colon apples.",                       // singular noun
        u"Two items colon x.",                            // one item
        u"Seven steps colon a semicolon b semicolon c semicolon d semicolon e semicolon f semicolon g.",
        u"Three things colon buy milk semicolon call mom semicolon and pay rent", // no sentence mark
        u"Three things colon the word semicolon is fine semicolon ok.",
        u"Three things colon a semicolon semicolon b.",
        u"Two things colon see \"the plan\" semicolon call mom. Then go.",
        u"Two things colon https://example.com/a semicolon call mom.",
        u"Two things colon pack semicolon .",              // an empty item
        u"Two things: pack semicolon lock.",               // the colon written, not spoken
    };
    std::vector<testing::LayoutCase> cases;
    for (const std::u16string& text : unchanged)
        cases.push_back({text, text, {}});
    expectLayout(applySpokenSemicolonList, cases);
}

TEST(SpokenSemicolonList, CleansOneItem)
{
    struct Case {
        std::u16string item;
        char16_t closingMark;
        std::u16string cleaned;
    };
    const Case cases[] = {
        {u"buy milk", u'.', u"Buy milk."},
        {u"and pay rent", u'.', u"Pay rent."},
        {u"And  pay rent", u'.', u"Pay rent."},
        {u"andrew calls", u'.', u"Andrew calls."},
        {u"iPhone case", u'.', u"iPhone case."},
        {u"42", u'.', u"42."},
        {u"is it done?", u'.', u"Is it done?"},
        {u"is it done", u'?', u"Is it done?"},
        {u"ßtraße", u'!', u"SStraße!"},
        {u"", u'.', u"."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanSemicolonListItem(c.item, c.closingMark), c.cleaned) << testing::printable(c.item);
}

} // namespace
} // namespace sayloft::DeterministicFormat
