// Whole recognised e-mails (lower case and unpunctuated as the recogniser gives them, then the
// Tidy level) through the e-mail commands and the e-mail layout, and bad input for both: nothing
// lost, protected literals untouched, and the same result on several threads at once.
#include "format/email/EmailCommands.h"
#include "format/email/EmailLayout.h"
#include "format/tidy/TidyLevel.h"
#include "text/DictationTextSafety.h"

#include "../LayoutCases.h"

#include <thread>

namespace sayloft::DeterministicFormat {
namespace {

using testing::printable;
using testing::ruleIds;

// The two e-mail steps of the layout chain, in the driver's order.
std::u16string emailSteps(std::u16string_view text, FormatEdits& edits)
{
    // The command step runs to its end before the layout starts, and both append to the same list,
    // so command rules stand before layout rules in edits. The order matters for the text too: a
    // "Subject:" line written by the first step is already in place when the second looks for the
    // greeting.
    return layoutEmail(applyEmailCommands(text, edits), edits);
}

// The words of a text, lower-cased and without punctuation: layout may move line breaks, add
// commas and capitals and drop a signature's period, never a word.
std::vector<std::u16string> words(std::u16string_view text)
{
    std::vector<std::u16string> result;
    // Lower-casing first makes "thanks" and "Thanks" the same word, so a capital set by the layout
    // is no difference.
    for (const std::u16string& piece : text::splitAtWhitespace(text::lowercased(text))) {
        std::u16string word;
        for (const char32_t c : text::codePoints(piece)) {
            if (text::isAlphanumeric(c))
                text::appendCodePoint(word, c);
        }
        // A piece made of punctuation alone adds no word; text without letters or digits, such as
        // two line breaks, gives an empty list.
        if (!word.empty())
            result.push_back(word);
    }
    return result;
}

// One row of the table: the raw dictation, the e-mail expected after both steps, and the rules in
// the order they must be recorded. The views point at string literals, so they stay valid for the
// whole test.
struct Dictation {
    std::u16string_view recognised;
    std::u16string_view laidOut;
    std::vector<std::u16string> rules;
};

TEST(EmailDictations, RecognisedEmailsAreLaidOut)
{
    const std::u16string greeting(emailGreetingRule), capitalized(bodyCapitalizationRule),
        conditionComma(emailIntroductoryConditionCommaRule), bounded(emailBoundedClosingRule),
        block(emailClosingBlockRule), signature(emailSignatureRule);
    // Each dictation ends by a different closing rule: "thanks" and a name on the next line make a
    // signature, "love" a bounded closing, and "thanks again, talk soon" a closing block. The
    // first and third also hold an "if ... by <time>" sentence, which gains its comma before the
    // instruction.
    const Dictation dictations[] = {
        {u"hello team comma quick update on the release period the build is green and the installer is ready for "
         u"testing period please try it on your machines before thursday period new paragraph the launch meeting "
         u"moves to friday at ten period if you cannot make it by friday tell me period thanks comma new line mark",
            u"Hello team,\n\nQuick update on the release. The build is green and the installer is ready for testing. "
            u"Please try it on your machines before thursday.\n\nThe launch meeting moves to friday at ten. If you "
            u"cannot make it by friday, tell me.\n\nThanks,\nMark",
            {greeting, capitalized, conditionComma, signature}},
        {u"hey mom comma just landed in chicago period the flight was fine and the hotel is right next to the "
         u"conference center period i will call you tonight after dinner period love comma new line emma",
            u"Hey mom,\n\nJust landed in chicago. The flight was fine and the hotel is right next to the conference "
            u"center. I will call you tonight after dinner.\n\nLove,\nEmma",
            {greeting, capitalized, bounded}},
        {u"hi all thanks for the quick turnaround on the budget period i have attached the final numbers period if "
         u"anything looks off by tomorrow call me period thanks again comma talk soon period mark",
            u"Hi all,\n\nThanks for the quick turnaround on the budget. I have attached the final numbers. If anything "
            u"looks off by tomorrow, call me.\n\nThanks again, talk soon,\nMark",
            {greeting, capitalized, conditionComma, block}},
    };
    for (const Dictation& d : dictations) {
        const std::u16string tidied = tidyLevel(d.recognised, true, true);
        // The steps append to the list, so each dictation needs a fresh one; otherwise rules of an
        // earlier row would be compared too.
        FormatEdits edits;
        const std::u16string result = emailSteps(tidied, edits);
        EXPECT_EQ(printable(result), printable(d.laidOut)) << "tidied: " << printable(tidied);
        EXPECT_EQ(ruleIds(edits), d.rules) << printable(d.laidOut);
        // The comparison starts from the tidied text, not the recognised one: there "comma",
        // "period" and "new line" are still spoken words, which tidying has turned into marks and
        // breaks.
        EXPECT_EQ(words(result), words(tidied));
    }
}

TEST(EmailDictations, SubjectCommandAndLayoutTogether)
{
    FormatEdits edits;
    // "Email Sarah subject lunch plans." is a command and becomes the subject line, so "Email
    // Sarah" is gone on purpose. That is why this test compares the whole text and makes no word
    // check.
    const std::u16string result = emailSteps(
        u"Email Sarah subject lunch plans. Hi Sarah, are we still on for Thursday? Let me know. Thanks, David", edits);
    EXPECT_EQ(printable(result),
        printable(u"Subject: Lunch plans\n\nHi Sarah,\n\nAre we still on for Thursday? Let me know.\n\nThanks,\nDavid"));
    EXPECT_EQ(ruleIds(edits), (std::vector<std::u16string>{std::u16string(emailCommandSubjectRule),
                                  std::u16string(emailGreetingRule), std::u16string(bodyCapitalizationRule),
                                  std::u16string(emailSignatureRule)}));
}

TEST(EmailDictations, BadInputLosesNothing)
{
    // The loop tests the length before adding a sentence, so the body ends just past the limit: 8
    // units of greeting and 89 sentences of 93 units give 8285. Each sentence carries a link, so
    // the protected text is tested 89 times over in one input.
    const std::u16string longBody = [] {
        std::u16string body = u"Hi Sam, ";
        while (body.size() < 8200)
            body += u"the numbers for march are in the shared folder at https://example.com/q1?id=7 and look fine. ";
        return body + u"Thanks again, talk soon. John";
    }();
    // The table holds views, and the last one looks into longBody, which must therefore outlive
    // it.
    const std::u16string_view inputs[] = {
        u"Hi John",                                        // a greeting with no body
        u"Hi Sam, all done. Best regards.",               // a closing with no name
        u"Hi Sam, all done. Best regards Will",           // a name that is also a word ("will" is no non-name word)
        u"Hi Sam, all done. Love, Hope",
        u"Hi john@example.com, thanks for the files.",    // an address where the recipient would be
        u"Hi Sam, all done. Thanks, John `john@example.com`",
        u"Hi Sam, see https://example.com/a.b. Thanks\nJohn",
        u"thanks",
        u"Thanks.",
        u"\n\n",
        u"Subject: x\n\n",
        longBody,
    };
    // No layout is expected here, since some inputs are laid out and others are left as they are.
    // Only what must hold in both cases is checked.
    for (const std::u16string_view input : inputs) {
        FormatEdits edits;
        const std::u16string result = emailSteps(input, edits);
        EXPECT_EQ(words(result), words(input)) << printable(input);
        // The word check ignores punctuation, so a comma placed inside an address would pass it.
        // Comparing the protected pieces covers that gap.
        EXPECT_EQ(DictationTextSafety::protectedSubstrings(result), DictationTextSafety::protectedSubstrings(input))
            << printable(input);
    }
}

TEST(EmailDictations, LongEmailIsLaidOutLikeAShortOne)
{
    // 129 sentences of 62 units make 7998, so a 130th is added and the closing starts more than
    // 8000 units into the text. The checks look at both ends, where the greeting and the closing
    // are set.
    std::u16string body;
    while (body.size() < 8000)
        body += u"The numbers for march are in the shared folder and look fine. ";
    FormatEdits edits;
    const std::u16string result = emailSteps(u"Hi Sam, " + body + u"Thanks again, talk soon. John", edits);
    EXPECT_TRUE(result.starts_with(u"Hi Sam,\n\nThe numbers"));
    EXPECT_TRUE(result.ends_with(u"look fine.\n\nThanks again, talk soon,\nJohn")) << printable(result.substr(result.size() - 80));
}

// A laid-out e-mail is laid out already: a second run changes nothing and records nothing.
TEST(EmailDictations, LayoutOfLaidOutTextChangesNothing)
{
    const std::u16string_view inputs[] = {
        u"Hi John.",
        u"Subject: Lunch\n\nhi team thanks for coming.",
        u"Hi Sam, if you can't make it by Friday call me.",
        u"Hi Sam, all done. Love, Mom",
        u"Hi Sam, the slides are attached. Best regards John Smith.",
        u"Hi Sam, see you soon.\nLots of love,\n\nGrandma",
        u"Hi Sam, here is the file. Thanks again, talk soon. John",
        u"Hi Sam, it works now. Thanks, buddy.",
        u"Hi Sam, it works now. Okay thanks, bye",
        u"Hi Sam, done. Cheers, mate! John",
        u"Hi Sam, it works now. Many thanks! John Smith\nHead of Sales\nAcme",
        u"Hi Sam, it works now.\nRegards\n\nJohn",
        u"It works now. Thanks\nJohn Smith.",
        u"Hi Sam, the demo went well. Have a great day, John.",
        u"Hi Sam, the demo went well. Have a great day, Sam!",
        u"Hi Sam, I'll send it tomorrow. Anyway, take care.",
        u"Hi Sam, I'll send it tomorrow. Thanks so much!",
        u"Hi Sam, see you Monday. Mark T.",
    };
    for (const std::u16string_view input : inputs) {
        FormatEdits edits;
        const std::u16string once = layoutEmail(input, edits);
        // An input that no rule touches would pass the second run without proving anything, so
        // each one must be changed by the first.
        ASSERT_FALSE(edits.empty()) << printable(input);
        FormatEdits again;
        // For example, "Hi John." becomes "Hi John," and a blank line, and that result must not be
        // taken for a greeting still to be set.
        EXPECT_EQ(printable(layoutEmail(once, again)), printable(once));
        // The message is built only when the check fails, which means that again has an entry, so
        // front() is not called on an empty list.
        EXPECT_TRUE(again.empty()) << printable(once) << ": " << text::toUtf8(again.front().rule);
    }
}

// The patterns are built on first use and shared; runs on several threads at once give each the
// same result as a run alone.
TEST(EmailDictations, ConcurrentRunsAgree)
{
    const std::u16string texts[] = {
        u"Email Sarah subject lunch. Hi Sarah, all good. Love, Mom",
        u"Hi Sam, if you can't make it by Friday call me. Thanks again, talk soon. John",
        u"Hey mom, the demo went well. Have a great day, John.",
        u"Quick note buy milk",
    };
    // These results are complete before a thread starts and are only read afterwards, so the
    // threads share them without a lock.
    std::vector<std::u16string> alone;
    for (const std::u16string& text : texts) {
        FormatEdits edits;
        alone.push_back(emailSteps(text, edits));
    }
    std::vector<std::thread> threads;
    // One counter for each thread, at its full size from the start. Each thread writes its own
    // element only, which is allowed without a lock for a vector of int, but would not be for a
    // vector of bool.
    std::vector<int> mismatches(4, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                // Each thread starts at another text and moves on by one each round: thread 1
                // takes 1, 2, 3, 0, 1 and so on. Ten rounds give every thread each text at least
                // twice.
                const std::size_t which = (t + static_cast<std::size_t>(round)) % std::size(texts);
                FormatEdits edits;
                if (emailSteps(texts[which], edits) != alone[which])
                    ++mismatches[t];
            }
        });
    }
    // Joining comes before the counters are read, as a running thread could still write to them.
    // Destroying a thread that was not joined would also end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
} // namespace sayloft::DeterministicFormat
