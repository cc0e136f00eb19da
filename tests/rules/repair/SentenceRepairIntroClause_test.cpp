/*
 * Checks the merging of a cut-off condition, such as "If you get a chance.", with the sentence
 * that completes it. A merge turns the period into a comma and lowers the next first letter.
 * Whether it happens depends on the condition having no main clause yet, on the mark between the
 * two, and on how the next sentence opens. The helpers that judge that opening and change the
 * letter are then checked alone, which helps to locate a failure in the merging tests.
 */
#include "rules/repair/SentenceRepairIntroClause.h"

#include "SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

using sayloft::testing::TextCase;
using sayloft::testing::through;
using sayloft::testing::tokens;

TEST(SentenceRepairIntroClauseTest, MergesCutOffConditions)
{
    const std::vector<TextCase> cases = {
        {"If you get a chance. Send me the file.", "If you get a chance, send me the file."},
        {"When the build finishes. We can deploy.", "When the build finishes, we can deploy."},
        {"And if you get a chance. Send it.", "And if you get a chance, send it."},
        {"Call me. If you get a chance. Send it over.", "Call me. If you get a chance, send it over."},
        {"Once the tests pass. We'll ship it.", "Once the tests pass, we'll ship it."},
        {"If the weather holds up. Then we hike.", "If the weather holds up, then we hike."},
        {"If you have a minute. Could you review it?", "If you have a minute, could you review it?"},
        {"Unless you hear otherwise. I really should go.", "Unless you hear otherwise, I really should go."},
        {"If you get a moment. Please check “Quarterly” numbers.",
            "If you get a moment, please check “Quarterly” numbers."},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(mergeIntroClauseSentences, c.in), c.out) << c.in;
}

TEST(SentenceRepairIntroClauseTest, LeavesRealSentencesApart)
{
    // The first text contrasts with "Call me. If you get a chance. Send it over.", which is
    // merged: after an earlier sentence the condition could belong to either side, and "We can
    // talk." does not settle it as a request does. "If it rains we stay in." already has its main
    // clause, so its period is real. Doubled dots, an ellipsis, a question mark, a closing quote
    // or a ¶ at the break also prevent the merge.
    const std::vector<std::string> unchanged = {
        "Call me. If you get a chance. We can talk.",
        "If so. Send it.",
        "If you can, call. Then send it.",
        "If you get a chance? Send it.",
        "If you get a chance… Send it.",
        "If you get a chance.. Send it.",
        "If it rains we stay in. Then we can talk.",
        "If you get a chance. And send it.",
        "If you get a chance. New line please.",
        "When can we meet. Send a time.",
        "If you get a chance ¶ Send it.",
        "If you get a chance. ¶ Send it.",
        "If you get a chance.\" Send it.",
        "We finished early. Send it.",
        "If you get a chance. The file is ready.",
    };
    for (const std::string& text : unchanged)
        EXPECT_EQ(through(mergeIntroClauseSentences, text), text) << text;
}

TEST(SentenceRepairIntroClauseTest, EachPairIsJudgedOnItsOwn)
{
    // Two pairs in a row are both repaired, and the period between them stays.
    EXPECT_EQ(through(mergeIntroClauseSentences, "If you get a chance. Send it. If you have time. Call me."),
        "If you get a chance, send it. If you have time, call me.");
    // A second condition cannot serve as the main clause of the first, so the first period stays.
    // The second condition must still be free to merge with "Send it."
    EXPECT_EQ(through(mergeIntroClauseSentences, "If we finish the draft. If you get a chance. Send it."),
        "If we finish the draft. If you get a chance, send it.");
}

TEST(SentenceRepairIntroClauseTest, EdgeInputsKeepTheirLength)
{
    // A lone "If you get a chance." has no next sentence, so its period must stay. The other lists
    // hold no words at all.
    EXPECT_TRUE(mergeIntroClauseSentences({}).empty());
    const Tokens breaks = tokens("¶ § ¶");
    EXPECT_EQ(mergeIntroClauseSentences(breaks), breaks);
    const Tokens single = tokens("If you get a chance.");
    EXPECT_EQ(mergeIntroClauseSentences(single), single);
    const Tokens marks = tokens(". . ! ? … ,");
    EXPECT_EQ(mergeIntroClauseSentences(marks), marks);
}

TEST(SentenceRepairIntroClauseTest, RequestAndMainClauseOpenings)
{
    // Up to two connectors are skipped before the request: "And so please call" passes, and a
    // third one, "then", makes it fail. "Let" works with "us" and "me" but not with "them", and
    // "Could we" is a request where "Can they" is not.
    EXPECT_TRUE(startsWithRequest(0, tokens("And so please call")));
    EXPECT_TRUE(startsWithRequest(0, tokens("Okay then send it")));
    EXPECT_TRUE(startsWithRequest(0, tokens("Let us know")));
    EXPECT_TRUE(startsWithRequest(0, tokens("Feel free to call")));
    EXPECT_TRUE(startsWithRequest(0, tokens("Just let me know")));
    EXPECT_TRUE(startsWithRequest(0, tokens("Could we meet")));
    EXPECT_FALSE(startsWithRequest(0, tokens("And so then please call"))); // three connectors
    EXPECT_FALSE(startsWithRequest(0, tokens("Let them know")));
    EXPECT_FALSE(startsWithRequest(0, tokens("Can they come")));
    EXPECT_FALSE(startsWithRequest(5, tokens("Send it")));

    // There are three results: no value when the opening does not qualify, false for a request,
    // and true for the statements below. An empty optional does not compare equal to false, so
    // "Send it" must really return a value.
    EXPECT_EQ(mainClauseStart(0, tokens("And we can talk")), std::nullopt);
    EXPECT_EQ(mainClauseStart(0, tokens("Send it")), false);
    EXPECT_EQ(mainClauseStart(0, tokens("It should work")), true);
    EXPECT_EQ(mainClauseStart(0, tokens("I really should go")), true);
    // Both the curly and the straight apostrophe are recognised. "That’ll" and "You'd" count as
    // subject plus auxiliary, but "We're late" gives no value.
    EXPECT_EQ(mainClauseStart(0, tokens("That’ll work")), true);
    EXPECT_EQ(mainClauseStart(0, tokens("You'd know")), true);
    EXPECT_EQ(mainClauseStart(0, tokens("Then it works")), true);
    EXPECT_EQ(mainClauseStart(0, tokens("The file is ready")), std::nullopt);
    EXPECT_EQ(mainClauseStart(0, tokens("We're late")), std::nullopt);
}

TEST(SentenceRepairIntroClauseTest, LowercasingFirstLetter)
{
    // Opening quotes and brackets are passed over to reach the letter, but a digit stops the
    // change, so "3D" keeps its D. "I" and its contractions stay as they are. Just one letter
    // changes, which gives "nASA", and letters outside ASCII are lowered too.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"Send", u"send"},
        {u"\u201CWe", u"\u201Cwe"},
        {u"I", u"I"},
        {u"I'm", u"I'm"},
        {u"I\u2019ll", u"I\u2019ll"},
        {u"I'd", u"I'd"},
        {u"2nd", u"2nd"},
        {u"3D", u"3D"},
        {u"NASA", u"nASA"},
        {u"...", u"..."},
        {u"", u""},
        {u"\u00C9cole", u"\u00E9cole"},
        {u"(Maybe", u"(maybe"},
    };
    // The token is converted for the failure message because a UTF-16 string cannot be written to
    // a narrow stream.
    for (const auto& [token, lowered] : cases)
        EXPECT_EQ(lowercasingFirstLetter(token), lowered) << text::toUtf8(token);
}

} // namespace
} // namespace sayloft::SentenceRepair
