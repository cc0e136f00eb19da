/*
 * Runs spoken email commands and note labels through the formatter and checks the resulting text
 * together with the rules reported for it. Most tests give rows of input, output and expected rule
 * names to a shared helper, where an empty rule list goes with unchanged text. The remaining tests
 * look at the recorded edit itself and at the helpers that compare recipients and capitalise text
 * taken from a command.
 */
#include "format/email/EmailCommands.h"

#include "../LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

using testing::expectLayout;

const std::u16string subject(emailCommandSubjectRule);
const std::u16string recipient(emailCommandRecipientRule);
const std::u16string note(noteLabelRule);

// The command is replaced by a subject line and a blank line, and the greeting stays as dictated.
// The greeting may end in a comma, an exclamation mark or a full stop. Eighty characters is the
// longest subject accepted; the 81-character row in the next test is refused.
TEST(EmailCommands, SubjectCommandBecomesSubjectLineAboveTheGreeting)
{
    expectLayout(applyEmailCommands, {
        {u"Email Sarah subject lunch plans. Hi Sarah, are we still on", u"Subject: Lunch plans\n\nHi Sarah, are we still on", {subject}},
        // Command, subject and greeting words in any case; the greeting keeps its own case.
        {u"email Sarah subject Lunch. hi Sarah, see you", u"Subject: Lunch\n\nhi Sarah, see you", {subject}},
        // A title on one side only; the subject keeps a capital that follows a lower-case start.
        {u"Email Lee subject lunch with Sarah. Dear Dr. Lee, thanks", u"Subject: lunch with Sarah\n\nDear Dr. Lee, thanks", {subject}},
        {u"Email Mary-Jane O'Neil subject the plan. Hello Mary-Jane O'Neil! Here it is", u"Subject: The plan\n\nHello Mary-Jane O'Neil! Here it is", {subject}},
        {u"Email Åsa subject ölfest. Hey Åsa. See you", u"Subject: Ölfest\n\nHey Åsa. See you", {subject}},
        {u"Email Sarah subject " + std::u16string(80, u'x') + u". Hi Sarah, ok", u"Subject: X" + std::u16string(79, u'x') + u"\n\nHi Sarah, ok", {subject}},
    });
}

// A refused command must leave the text untouched and report no rule. The lower-case "sarah" row
// fails although both names agree, because the capital is demanded of the command itself; the name
// comparison ignores case.
TEST(EmailCommands, SubjectCommandLeftAloneWhenItDoesNotFit)
{
    expectLayout(applyEmailCommands, {
        // Not at the start of the text.
        {u"Hi all. Email Sarah subject lunch. Hi Sarah, see you", u"Hi all. Email Sarah subject lunch. Hi Sarah, see you", {}},
        // The names differ.
        {u"Email Sarah subject lunch. Hi Tom, see you", u"Email Sarah subject lunch. Hi Tom, see you", {}},
        {u"Email Mr. Lee subject lunch. Hi Mrs. Lee, see you", u"Email Mr. Lee subject lunch. Hi Mrs. Lee, see you", {}},
        // Names must be capitalised.
        {u"Email sarah subject lunch. Hi sarah, see you", u"Email sarah subject lunch. Hi sarah, see you", {}},
        // A subject over 80 characters, or holding a question mark.
        {u"Email Sarah subject " + std::u16string(81, u'x') + u". Hi Sarah, ok", u"Email Sarah subject " + std::u16string(81, u'x') + u". Hi Sarah, ok", {}},
        {u"Email Sarah subject lunch? Maybe. Hi Sarah, ok", u"Email Sarah subject lunch? Maybe. Hi Sarah, ok", {}},
        // A protected literal inside the subject.
        {u"Email Sarah subject the `deploy` flag. Hi Sarah, ok", u"Email Sarah subject the `deploy` flag. Hi Sarah, ok", {}},
        {u"", u"", {}},
    });
}

// The command is dropped only when a greeting to the same person follows it. Otherwise the
// sentence may be part of the message, so "Write to Sarah. Thanks for everything" is kept whole.
TEST(EmailCommands, RecipientCommandLeavesTheGreetingAlone)
{
    expectLayout(applyEmailCommands, {
        {u"Write to Dr. Lee. Hi Dr. Lee, thanks", u"Hi Dr. Lee, thanks", {recipient}},
        {u"Email Sarah. Hi Sarah, thanks", u"Hi Sarah, thanks", {recipient}},
        {u"write an email to Sarah Connor. Dear Sarah Connor. We need to talk", u"Dear Sarah Connor. We need to talk", {recipient}},
        {u"Write to Sarah. Hi Tom, thanks", u"Write to Sarah. Hi Tom, thanks", {}},
        // The same words in another order are another name.
        {u"Write to Lee Ann. Hi Ann Lee, thanks", u"Write to Lee Ann. Hi Ann Lee, thanks", {}},
        {u"Write to Sarah. Thanks for everything", u"Write to Sarah. Thanks for everything", {}},
    });
}

// The label gains a colon and the text after it a capital, except where the word has its own inner
// capital, as in "iPhone". A capitalised word straight after the label, as in "Quick note Sounds
// good", leaves the text alone.
TEST(EmailCommands, NoteLabel)
{
    expectLayout(applyEmailCommands, {
        {u"Quick note buy milk", u"Quick note: Buy milk", {note}},
        {u"Note for myself call the bank", u"Note for myself: Call the bank", {note}},
        {u"Quick note iPhone battery is low", u"Quick note: iPhone battery is low", {note}},
        // The label is talked about, not used.
        {u"Quick note is that we ship on Monday", u"Quick note is that we ship on Monday", {}},
        {u"Quick note Sounds good to me", u"Quick note Sounds good to me", {}},
        // The label is case-sensitive.
        {u"quick note buy milk", u"quick note buy milk", {}},
        {u"Quick note: buy milk", u"Quick note: buy milk", {}},
    });
}

TEST(EmailCommands, SubjectCommandThenNothingElseRuns)
{
    // After the subject rule the text starts with "Subject:", so the other two rules find nothing.
    FormatEdits edits;
    EXPECT_EQ(applyEmailCommands(u"Email Sarah subject quick note. Hi Sarah, hello", edits),
        u"Subject: Quick note\n\nHi Sarah, hello");
    // Stops the test here if no edit was recorded, since the next lines index the first one.
    ASSERT_EQ(edits.size(), 1u);
    // The edit runs from the start of the command to the comma that closes the greeting, so the
    // message after it is not part of the record.
    EXPECT_EQ(edits[0].before, u"Email Sarah subject quick note. Hi Sarah,");
    EXPECT_EQ(edits[0].after, u"Subject: Quick note\n\nHi Sarah,");
}

// A title missing on one side is no conflict, but two different titles are. Names are compared as
// lower-cased words split at hyphens and apostrophes, so "Mary-Jane" equals "Mary Jane". A title
// with no name matches nothing, not even itself, which is why "Dr." against "Dr." is false.
TEST(EmailCommands, RecipientsCompareByNameWordsAndTitles)
{
    struct Case {
        std::u16string_view a, b;
        bool same;
    };
    const Case cases[] = {
        {u"Dr. Lee", u"Lee", true},
        {u"Lee", u"Prof. Lee", true},
        {u"Mr. Lee", u"Mrs. Lee", false},
        {u"Mary-Jane O'Neil", u"Mary Jane O’Neil", true},
        {u"Dr.", u"Dr.", false},
        {u"Sarah", u"sarah", true},
        {u"Sarah Connor", u"Sarah", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameRecipient(c.a, c.b), c.same) << text::toUtf8(c.a) << " / " << text::toUtf8(c.b);
    EXPECT_EQ(recipientNameWords(u"Mary-Jane O'Neil"), (std::vector<std::u16string>{u"mary", u"jane", u"o", u"neil"}));
    EXPECT_EQ(recipientTitle(u"PROF. Lee"), std::optional<std::u16string>(u"prof"));
    // A title is recognised only in front of the name.
    EXPECT_EQ(recipientTitle(u"Lee Dr"), std::nullopt);
}

// The first letter is raised even behind a number, giving "2 Tickets". Text that starts in lower
// case and has a capital later is left as it is, which protects "iPhone" but also keeps "lunch
// with Sarah" in lower case. Upper-casing can lengthen the text, as "ß" becomes "SS", so offsets
// taken beforehand may no longer fit.
TEST(EmailCommands, CapitalizingCommandText)
{
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"lunch plans", u"Lunch plans"},
        {u"lunch with Sarah", u"lunch with Sarah"},
        {u"iPhone", u"iPhone"},
        {u"2 tickets", u"2 Tickets"},
        {u"ßtraße", u"SStraße"},
        {u"123", u"123"},
        {u"", u""},
        {u"Already", u"Already"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(text::toUtf8(capitalizingCommandText(input)), text::toUtf8(expected)) << text::toUtf8(input);
}

} // namespace
} // namespace sayloft::DeterministicFormat
