/*
 * Exercises three filler rules and the replacement loop that visits regex matches for a rule. The
 * table test sends each input through applyAll, where every rule works on the text the one before
 * it returned and appends to one shared edit list. Its order is therefore by rule first and,
 * within a rule, from the last match to the first. The other tests call single functions, to pin
 * what an edit records, which matches reach the callback, and how a long text full of literals
 * comes out.
 */
#include "format/FillerRestartRules.h"
#include "format/common/ReplacementLoop.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

struct Case {
    std::string input;
    std::string expected;
    std::vector<std::string> rules; // rule id of each edit, in order
};

// The three rules in the order the format driver runs them.
std::string applyAll(const std::string& input, FormatEdits& edits)
{
    std::u16string text = text::fromUtf8(input);
    text = applyRepeatedOpenPhrase(text, edits);
    // The restart has to go before the parenthetical rule, which takes out the filler alone: "the,
    // you know, a plan" becomes "the a plan", so a repeated determiner would be left standing
    // twice.
    text = applyFillerRestart(text, edits);
    text = applyParentheticalFiller(text, edits);
    return text::toUtf8(text);
}

// Turns the ids into UTF-8 so that they compare with Case::rules and read plainly in a failure
// message.
std::vector<std::string> ruleNames(const FormatEdits& edits)
{
    std::vector<std::string> ids;
    for (const FormatEdit& edit : edits)
        ids.push_back(text::toUtf8(edit.rule));
    return ids;
}

TEST(FillerRestartRules, Examples)
{
    // The ids are written out here, so a changed id in a rule fails the table.
    const std::string open = "repeated-open-phrase";
    const std::string restart = "atomic-determiner-filler-restart";
    const std::string filler = "parenthetical-filler";
    const Case cases[] = {
        // Repeated opening phrase.
        {"we met in the, in the garden", "we met in the garden", {open}},
        {"In the, IN THE morning we left", "In the morning we left", {open}},
        {"In The, in the morning", "In The, in the morning", {}}, // the first article must be lower case
        {"meet at the, at the 5th gate", "meet at the, at the 5th gate", {}}, // a letter must follow
        {"we sat in the, on the bench", "we sat in the, on the bench", {}},
        {"as a,\tas a rule", "as a rule", {open}},
        // Determiner restart around "you know".
        {"send the, you know, the report", "send the report", {restart}},
        {"a, you know, a plan", "a plan", {restart}},
        {"The, you know, the plan", "The plan", {restart}},
        {"those,you know,those files", "those files", {restart}},
        {"the, you know, a plan", "the a plan", {filler}}, // no repeat: only the filler goes
        // Parenthetical filler.
        {"it was, you know, pretty good", "it was pretty good", {filler}},
        {"It was, you know, and then", "It was, you know, and then", {}},
        {"it was, you know, why would we", "it was, you know, why would we", {}},
        {"we need the, you know, we can try", "we need the, you know, we can try", {}},
        {"No, I mean, Tuesday", "No, I mean, Tuesday", {}},
        {"sorry, you know, later", "sorry, you know, later", {}},
        {"We should, I mean, leave now", "We should leave now", {filler}},
        {"It is great, I mean, really great", "It is great, I mean, really great", {}},
        {"we should, I mean, we can't", "we should, I mean, we can't", {}},
        {"we should, I mean, we can\u2019t go", "we should, I mean, we can\u2019t go", {}},
        {"that's it, you know,", "that's it, you know,", {}},
        {"that's it, you know, 42", "that's it, you know, 42", {}},
        // Protected literals and literal contexts.
        {"he typed \"it was, you know, good\" there", "he typed \"it was, you know, good\" there", {}},
        {"the word is in the, in the garden", "the word is in the, in the garden", {}},
        {"she said it was, you know, pretty good", "she said it was, you know, pretty good", {}},
        {"she said send the, you know, the report", "she said send the, you know, the report", {}},
        // Several matches: visited from the last, one edit each.
        {"it was, you know, fine and, you know, cheap", "it was fine and cheap", {filler, filler}},
        {"in the, in the hall, you know, by the door", "in the hall by the door", {open, filler}},
        // Nothing to do.
        {"", "", {}},
        {"   \n ", "   \n ", {}},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, since the rules append and never clear what is there.
        FormatEdits edits;
        EXPECT_EQ(applyAll(c.input, edits), c.expected) << c.input;
        EXPECT_EQ(ruleNames(edits), c.rules) << c.input;
    }
}

TEST(FillerRestartRules, EditRecordsTheWholeMatchAndItsReplacement)
{
    // Starts with a foreign edit to show that the rule appends behind it.
    FormatEdits edits{FormatEdit{u"earlier", u"x", u"y"}};
    EXPECT_EQ(applyParentheticalFiller(u"it was,  you know ,  pretty good", edits), u"it was pretty good");
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].rule, u"earlier"); // earlier entries stay
    // The recorded match takes in both commas and the uneven spaces around them, and all of it
    // gives way to one space.
    EXPECT_EQ(edits[1], (FormatEdit{u"parenthetical-filler", u",  you know ,  ", u" "}));

    edits.clear();
    EXPECT_EQ(applyRepeatedOpenPhrase(u"For the, for the record", edits), u"For the record");
    ASSERT_EQ(edits.size(), 1u);
    // The first occurrence supplies the replacement, so the capital of "For" survives, and the
    // trailing space belongs to both sides of the edit.
    EXPECT_EQ(edits[0], (FormatEdit{u"repeated-open-phrase", u"For the, for the ", u"For the "}));
}

TEST(ReplacementLoop, VisitsMatchesFromTheLastAndSkipsProtectedOnesAndNoOps)
{
    FormatEdits edits;
    std::vector<std::u16string> seen;
    // Notes each word before deciding, so seen lists what the loop offered, whether or not it was
    // changed. Returning nullopt and returning the word itself must both leave the text alone and
    // record no edit.
    const auto replacement = [&](const RegexMatch& match, std::u16string_view source) -> std::optional<std::u16string> {
        const std::u16string word(match.groupText(source, 0));
        seen.push_back(word);
        if (word == u"keep")
            return std::nullopt;
        if (word == u"same")
            return word;
        return text::uppercased(word);
    };
    // Going from the last match to the first keeps the offsets of the matches still to come valid,
    // even when a replacement has another length.
    const std::u16string result
        = applyReplacementRule(u"one keep same `two` two https://x.example/three three", u"\\b[a-z]+\\b", u"test-rule", replacement, edits);
    EXPECT_EQ(result, u"ONE keep same `two` TWO https://x.example/three THREE");
    // Matches inside the backtick literal and the web address are never offered.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"three", u"two", u"same", u"keep", u"one"}));
    // Five words were offered; "same" and "keep" leave no edit, so three remain, in visiting
    // order: three, two, one.
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0], (FormatEdit{u"test-rule", u"three", u"THREE"}));
    EXPECT_EQ(edits[2], (FormatEdit{u"test-rule", u"one", u"ONE"}));

    edits.clear();
    // The lone parenthesis is an invalid pattern; the text must come back unchanged, with no edit
    // and no exception.
    EXPECT_EQ(applyReplacementRule(u"text (", u"(", u"test-rule", replacement, edits), u"text ("); // does not compile
    EXPECT_TRUE(edits.empty());
}

TEST(FillerRestartRules, LongTextWithLiteralsEverywhere)
{
    std::u16string input;
    std::u16string expected;
    // One round adds 96 characters, so the loop stops after 84 rounds at 8064. Each round mixes
    // matches to rewrite with two to leave: the repeat inside quotes and the filler joined to the
    // web address by its comma.
    while (input.size() < 8000) {
        input += u"\"in the, in the\" we met in the, in the hall, you know, near https://a.example/x,you know, "
                 u"door. ";
        expected += u"\"in the, in the\" we met in the hall near https://a.example/x,you know, door. ";
    }
    FormatEdits edits;
    // The determiner restart is left out, as the input has no determiner repeated around "you
    // know".
    std::u16string text = applyRepeatedOpenPhrase(input, edits);
    text = applyParentheticalFiller(text, edits);
    EXPECT_EQ(text, expected);
}

} // namespace
} // namespace sayloft::DeterministicFormat
