/*
 * Checks that applyDestinationContrastComma puts a comma before "not" where one recipient is
 * contrasted with another. The first two tests pass the rule and a table to expectLayout, which
 * calls it with an earlier edit already in the list and compares the text and the rule ids
 * appended after it. The last two call the rule directly, to pin the longest gap it accepts and
 * the exact span an edit records.
 */
#include "format/DestinationContrastComma.h"

#include "LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

using testing::expectLayout;

const std::u16string rule(destinationContrastCommaRule);

// A match is rewritten beyond the comma: "Not" drops to lower case, and the spaces and tab around
// "not" in "Jane  not \tBob" become single spaces.
TEST(DestinationContrastComma, AddsTheComma)
{
    expectLayout(applyDestinationContrastComma, {
        {u"Send the contract to Anna not Ben.", u"Send the contract to Anna, not Ben.", {rule}},
        {u"Email the memo for Dr. Lee Not for Mr. Park", u"Email the memo for Dr. Lee, not for Mr. Park", {rule}},
        {u"Give the keys to the new tenant not the agent", u"Give the keys to the new tenant, not the agent", {rule}},
        {u"Hand it to Mary Jane  not \tBob.", u"Hand it to Mary Jane, not Bob.", {rule}},
        {u"Send it to Zoë not Åsa.", u"Send it to Zoë, not Åsa.", {rule}},
        {u"Forward this to O’Brien not to the board.", u"Forward this to O’Brien, not to the board.", {rule}},
        // Two matches: edits from the last to the first.
        {u"Send it to Anna not Ben. Give it to Carl not Dana.", u"Send it to Anna, not Ben. Give it to Carl, not Dana.", {rule, rule}},
    });
}

TEST(DestinationContrastComma, LeavesOtherTextAlone)
{
    // An empty rule list means that no edit may be appended, not even one that changes nothing.
    expectLayout(applyDestinationContrastComma, {
        {u"Send it to Anna, not Ben", u"Send it to Anna, not Ben", {}},
        {u"Send it to anna not ben", u"Send it to anna not ben", {}},
        {u"Send it now. To Anna not Ben", u"Send it now. To Anna not Ben", {}},
        {u"Send it, to Anna not Ben", u"Send it, to Anna not Ben", {}},
        {u"Send it; to Anna not Ben", u"Send it; to Anna not Ben", {}},
        {u"Send it?\nto Anna not Ben", u"Send it?\nto Anna not Ben", {}},
        {u"Resend it to Anna not Ben", u"Resend it to Anna not Ben", {}},
        {u"Sending it to Anna not Ben", u"Sending it to Anna not Ben", {}},
        {u"Send " + std::u16string(101, u'x') + u" to Anna not Ben", u"Send " + std::u16string(101, u'x') + u" to Anna not Ben", {}},
        {u"Send \"it to Anna not Ben\"", u"Send \"it to Anna not Ben\"", {}},
        {u"", u"", {}},
    });
}

TEST(DestinationContrastComma, HundredCharactersBetweenVerbAndToStillMatch)
{
    // The spaces count too: 1 + 98 + 1 makes a gap of exactly 100, while the 101 letters in the
    // table above make 103 and fail.
    const std::u16string gap = u" " + std::u16string(98, u'x') + u" ";
    FormatEdits edits;
    EXPECT_EQ(applyDestinationContrastComma(u"Send" + gap + u"to Anna not Ben", edits), u"Send" + gap + u"to Anna, not Ben");
}

TEST(DestinationContrastComma, ProtectedMatchSkippedOthersChanged)
{
    FormatEdits edits;
    const std::u16string result = applyDestinationContrastComma(
        u"Send `it to Anna not Ben` now. Give it to Carl not Dana.", edits);
    EXPECT_EQ(result, u"Send `it to Anna not Ben` now. Give it to Carl, not Dana.");
    // The match in backticks leaves no edit. The one recorded runs from the verb to the second
    // name, without the full stop.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].before, u"Give it to Carl not Dana");
    EXPECT_EQ(edits[0].after, u"Give it to Carl, not Dana");
}

} // namespace
} // namespace sayloft::DeterministicFormat
