#include "format/email/EmailLayout.h"

#include "../LayoutCases.h"

namespace sayloft::DeterministicFormat {
namespace {

using testing::expectLayout;
using testing::printable;

const std::u16string greetingOnly(emailGreetingOnlyRule);
const std::u16string greeting(emailGreetingRule);
const std::u16string capitalized(bodyCapitalizationRule);
const std::u16string conditionComma(emailIntroductoryConditionCommaRule);
const std::u16string bounded(emailBoundedClosingRule);
const std::u16string block(emailClosingBlockRule);
const std::u16string signature(emailSignatureRule);
const std::u16string courtesySignature(emailCourtesySignatureRule);
const std::u16string courtesyParagraph(emailCourtesyParagraphRule);
const std::u16string finalName(emailFinalNameSignatureRule);

TEST(EmailLayout, GreetingOnlyStopsEverythingElse)
{
    expectLayout(layoutEmail, {
        {u"Hi John.", u"Hi John,\n\n", {greetingOnly}},
        {u"Good morning Sam", u"Good morning Sam,\n\n", {greetingOnly}},
        {u"hey team!", u"hey team,\n\n", {greetingOnly}},
        {u"Subject: Lunch\n\nHi Sarah", u"Subject: Lunch\n\nHi Sarah,\n\n", {greetingOnly}},
    });
    FormatEdits edits;
    layoutEmail(u"Hi John.", edits);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].before, u"Hi John.");
}

TEST(EmailLayout, GreetingLineAndBodyCapital)
{
    expectLayout(layoutEmail, {
        {u"Hi John, thanks for the update.", u"Hi John,\n\nThanks for the update.", {greeting, capitalized}},
        {u"Dear Dr. Smith, I am writing to confirm.", u"Dear Dr. Smith,\n\nI am writing to confirm.", {greeting}},
        {u"Hello everyone thanks for coming.", u"Hello everyone,\n\nThanks for coming.", {greeting, capitalized}},
        {u"Hi Anna, Ben and Carl, quick update on the build.", u"Hi Anna, Ben and Carl,\n\nQuick update on the build.", {greeting, capitalized}},
        {u"Hey mom, quick question.", u"Hey mom,\n\nQuick question.", {greeting, capitalized}},
        {u"Hi John,\n\n  thanks.", u"Hi John,\n\nThanks.", {greeting, capitalized}},
        // A mixed-case first word is left as written.
        {u"Hi John, iPhone is fixed.", u"Hi John,\n\niPhone is fixed.", {greeting}},
        // The subject line stays in front; the greeting rules see only what follows it.
        {u"Subject: Lunch\n\nhi team thanks for coming.", u"Subject: Lunch\n\nhi team,\n\nThanks for coming.", {greeting, capitalized}},
        // Not a greeting.
        {u"Hi Thanks for the note.", u"Hi Thanks for the note.", {}},
        {u"Hi my mom, see you.", u"Hi my mom, see you.", {}},
        {u"", u"", {}},
    });
}

TEST(EmailLayout, ProtectedGreetingIsLeftAlone)
{
    // A greeting inside a quoted literal: the greeting rule skips it, the greeting-only step
    // makes no such test.
    expectLayout(layoutEmail, {
        {u"\"Hi John, thanks\" is what she wrote.", u"\"Hi John, thanks\" is what she wrote.", {}},
        {u"Hi John, `make test` fails.", u"Hi John,\n\n`make test` fails.", {greeting}},
        {u"Hi John, `foo` is `bar`.", u"Hi John,\n\n`foo` is `bar`.", {greeting}},
    });
}

TEST(EmailLayout, IntroductoryConditionCommaAfterAGreeting)
{
    expectLayout(layoutEmail, {
        {u"Hi Sam, if you can't make it by Friday call me.", u"Hi Sam,\n\nIf you can't make it by Friday, call me.", {greeting, capitalized, conditionComma}},
        {u"Hi Sam, all good. If it is not done by 5 PM please send it back.", u"Hi Sam,\n\nAll good. If it is not done by 5 PM, please send it back.", {greeting, capitalized, conditionComma}},
        {u"Hi Sam, if we finish before end of the week let me know.", u"Hi Sam,\n\nIf we finish before end of the week, let me know.", {greeting, capitalized, conditionComma}},
        // No greeting: no comma.
        {u"If you can't make it by Friday call me.", u"If you can't make it by Friday call me.", {}},
        // Not an instruction after the time.
        {u"Hi Sam, if you can't make it by Friday we will wait.", u"Hi Sam,\n\nIf you can't make it by Friday we will wait.", {greeting, capitalized}},
    });
}

TEST(EmailLayout, BoundedClosings)
{
    expectLayout(layoutEmail, {
        {u"Hi Sam, all done. Love, Mom", u"Hi Sam,\n\nAll done.\n\nLove,\nMom", {greeting, capitalized, bounded}},
        {u"Hi Sam, the slides are attached. Best regards John Smith.", u"Hi Sam,\n\nThe slides are attached.\n\nBest regards,\nJohn Smith", {greeting, capitalized, bounded}},
        {u"Hi Sam, see you soon.\nLots of love,\n\nGrandma", u"Hi Sam,\n\nSee you soon.\n\nLots of love,\n\nGrandma", {greeting, capitalized, bounded}},
        // Already laid out: nothing to change.
        {u"Hi Sam,\n\nSee you soon.\n\nLove,\nMom", u"Hi Sam,\n\nSee you soon.\n\nLove,\nMom", {}},
        {u"Hi Sam, thanks for the card. Xoxo, Jane Q.", u"Hi Sam,\n\nThanks for the card.\n\nXoxo,\nJane Q.", {greeting, capitalized, bounded}},
        // After a comma a name-like word may be a name.
        {u"Hi Sam, we miss you. Love, Hope", u"Hi Sam,\n\nWe miss you.\n\nLove,\nHope", {greeting, capitalized, bounded}},
    });
}

TEST(EmailLayout, BoundedClosingsDecline)
{
    expectLayout(layoutEmail, {
        // Capital R: every closing rule declines.
        {u"Hi Sam, the slides are attached. Best Regards John Smith.", u"Hi Sam,\n\nThe slides are attached. Best Regards John Smith.", {greeting, capitalized}},
        // The period before the closing belongs to "etc.".
        {u"Hi Sam, we need pens, paper, etc. With thanks Anna", u"Hi Sam,\n\nWe need pens, paper, etc. With thanks Anna", {greeting, capitalized}},
        // A common word, an imperative, a title, the recipient, a name already in the body.
        {u"Hi Sam, see you. Best regards Hope", u"Hi Sam,\n\nSee you. Best regards Hope", {greeting, capitalized}},
        {u"Hi Sam, see you. Love, Always", u"Hi Sam,\n\nSee you. Love, Always", {greeting, capitalized}},
        {u"Hi Sam, the slides. With love Send them", u"Hi Sam,\n\nThe slides. With love Send them", {greeting, capitalized}},
        {u"Hi Sam, miss you. Love, Sam", u"Hi Sam,\n\nMiss you. Love, Sam", {greeting, capitalized}},
        {u"Hi Sam, Anna says hello. Love, Anna", u"Hi Sam,\n\nAnna says hello. Love, Anna", {greeting}},
        // The speaker asks for the closing as written.
        {u"Hi Sam, sign the card with: Love, Mom", u"Hi Sam,\n\nSign the card with: Love, Mom", {greeting, capitalized}},
        {u"Hi Sam, the note should read. Best regards John", u"Hi Sam,\n\nThe note should read. Best regards John", {greeting, capitalized}},
        // No greeting: no closing rules.
        {u"All done. Love, Mom", u"All done. Love, Mom", {}},
    });
}

TEST(EmailLayout, ClosingBlocks)
{
    expectLayout(layoutEmail, {
        {u"Hi Sam, here is the file. Thanks again, talk soon. John", u"Hi Sam,\n\nHere is the file.\n\nThanks again, talk soon,\nJohn", {greeting, capitalized, block}},
        {u"Hi Sam, it works now. Thanks, buddy.", u"Hi Sam,\n\nIt works now.\n\nThanks, buddy.", {greeting, capitalized, block}},
        {u"Hi Sam, it works now. Okay thanks, bye", u"Hi Sam,\n\nIt works now.\n\nOkay thanks, bye.", {greeting, capitalized, block}},
        {u"Hi Sam, done. Cheers, mate! John", u"Hi Sam,\n\nDone.\n\nCheers, mate!\nJohn", {greeting, capitalized, block}},
        {u"Hi Sam, see below. Thanks. John Q.", u"Hi Sam,\n\nSee below.\n\nThanks,\nJohn Q.", {greeting, capitalized, block}},
        // The recipient's own name after "Thanks" is a thank-you, not a signature.
        {u"Hi Sam, it works now. Thanks, Sam", u"Hi Sam,\n\nIt works now. Thanks, Sam", {greeting, capitalized}},
        // A casual address followed by a word that is no name.
        {u"Hi Sam, done. Thanks, buddy. Monday", u"Hi Sam,\n\nDone. Thanks, buddy. Monday", {greeting, capitalized}},
    });
}

TEST(EmailLayout, Signatures)
{
    expectLayout(layoutEmail, {
        {u"Hi Sam, it works now. Thanks, John", u"Hi Sam,\n\nIt works now.\n\nThanks,\nJohn", {greeting, capitalized, signature}},
        {u"Hi Sam, it works now. Many thanks! John Smith\nHead of Sales\nAcme", u"Hi Sam,\n\nIt works now.\n\nMany thanks!\nJohn Smith\nHead of Sales\nAcme", {greeting, capitalized, signature}},
        {u"Hi Sam, it works now.\nRegards\n\nJohn", u"Hi Sam,\n\nIt works now.\n\nRegards,\n\nJohn", {greeting, capitalized, signature}},
        // Without a greeting only the next-line form is set.
        {u"Thanks\nJohn", u"Thanks,\nJohn", {signature}},
        {u"It works now. Thanks\nJohn Smith.", u"It works now.\n\nThanks,\nJohn Smith", {signature}},
        {u"It works now. Thanks, John", u"It works now. Thanks, John", {}},
        // A pronoun is no signature.
        {u"Thanks\nI will call later", u"Thanks\nI will call later", {}},
        // Only "thanks".
        {u"Thanks.", u"Thanks.", {}},
    });
}

TEST(EmailLayout, CourtesyPhrases)
{
    expectLayout(layoutEmail, {
        {u"Hi Sam, the demo went well. Have a great day, John.", u"Hi Sam,\n\nThe demo went well.\n\nHave a great day,\nJohn", {greeting, capitalized, courtesySignature}},
        {u"Hi Sam, the demo went well. Have a great day, Sam!", u"Hi Sam,\n\nThe demo went well.\n\nHave a great day, Sam!", {greeting, capitalized, courtesySignature}},
        {u"Hi Sam, I'll send it tomorrow. Thanks so much!", u"Hi Sam,\n\nI'll send it tomorrow.\n\nThanks so much!", {greeting, courtesyParagraph}},
        {u"Hi Sam, the files are up. Take care.", u"Hi Sam,\n\nThe files are up.\n\nTake care.", {greeting, capitalized, courtesyParagraph}},
        // A lead-in word makes it a closing block.
        {u"Hi Sam, I'll send it tomorrow. Anyway, take care.", u"Hi Sam,\n\nI'll send it tomorrow.\n\nAnyway, take care.", {greeting, block}},
        // A verb or a weekday after the phrase is no name.
        {u"Hi Sam, all set. Take care, Monday", u"Hi Sam,\n\nAll set. Take care, Monday", {greeting, capitalized}},
        // No greeting, no courtesy rules.
        {u"I'll send it tomorrow. Thanks so much!", u"I'll send it tomorrow. Thanks so much!", {}},
    });
}

TEST(EmailLayout, FinalNameSignature)
{
    expectLayout(layoutEmail, {
        {u"Hi Sam, see you Monday. Mark", u"Hi Sam,\n\nSee you Monday.\n\nMark", {greeting, capitalized, finalName}},
        {u"Hi Sam, see you Monday. Mark T.", u"Hi Sam,\n\nSee you Monday.\n\nMark T.", {greeting, capitalized, finalName}},
        {u"Hi Sam, see you Monday. Mark Twain.", u"Hi Sam,\n\nSee you Monday.\n\nMark Twain", {greeting, capitalized, finalName}},
        // A casual recipient gets no bare signature.
        {u"Hi buddy, see you Monday. Mark", u"Hi buddy,\n\nSee you Monday. Mark", {greeting, capitalized}},
        {u"Hey my mom, see you Monday. Mark", u"Hey my mom, see you Monday. Mark", {}},
        // The period belongs to "Dr." or "U.S.".
        {u"Hi Sam, ask Dr. Mark", u"Hi Sam,\n\nAsk Dr. Mark", {greeting, capitalized}},
        {u"Hi Sam, we flew to the U.S. Yesterday", u"Hi Sam,\n\nWe flew to the U.S. Yesterday", {greeting, capitalized}},
        // The recipient's own name, a common word, a verb.
        {u"Hi Sam, see you Monday. Sam", u"Hi Sam,\n\nSee you Monday. Sam", {greeting, capitalized}},
        {u"Hi Sam, see you. Tomorrow", u"Hi Sam,\n\nSee you. Tomorrow", {greeting, capitalized}},
        {u"Hi Sam, see you. Call Mark", u"Hi Sam,\n\nSee you. Call Mark", {greeting, capitalized}},
        // No greeting.
        {u"See you Monday. Mark", u"See you Monday. Mark", {}},
    });
}

TEST(EmailLayout, AddressesInTheSignatureStayUnchanged)
{
    expectLayout(layoutEmail, {
        {u"Hi Sam, the draft is ready. Thanks, John john.smith@example.com",
            u"Hi Sam,\n\nThe draft is ready. Thanks, John john.smith@example.com", {greeting, capitalized}},
        // The title lines belong to the signature match, which then holds the protected address.
        {u"Hi Sam, the draft is ready. Thanks\nJohn\nexample.com/team",
            u"Hi Sam,\n\nThe draft is ready. Thanks\nJohn\nexample.com/team", {greeting, capitalized}},
        {u"Hi john@example.com, the draft is ready.", u"Hi john@example.com, the draft is ready.", {}},
    });
}

} // namespace
} // namespace sayloft::DeterministicFormat
