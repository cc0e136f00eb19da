#include "format/FormatLevel.h"

#include "format/breaks/BreakRenderer.h"
#include "format/LayoutInvariants.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"

#include "LayoutCases.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

using testing::printable;
using testing::ruleIds;

struct DictationCase {
    std::u16string raw;
    std::u16string expected;
    std::optional<std::u16string> reason;
    std::vector<std::u16string> rules; // rule ids of the result's edits, in order
    bool capitalizeFirst = true;
    bool atLineStart = true;
};

void expectFormats(const std::vector<DictationCase>& cases)
{
    for (const DictationCase& c : cases) {
        const Result result = DeterministicFormat::format(c.raw, c.capitalizeFirst, c.atLineStart);
        const std::string where = "raw: \"" + printable(c.raw) + "\" capitalizeFirst=" + std::to_string(c.capitalizeFirst)
            + " atLineStart=" + std::to_string(c.atLineStart);
        EXPECT_EQ(printable(result.text), printable(c.expected)) << where;
        EXPECT_EQ(result.fallbackReason, c.reason) << where;
        EXPECT_EQ(ruleIds(result.edits), c.rules) << where;
    }
}

// Raw recognised dictations, as the recogniser hands them over, through the whole level.
TEST(FormatLevel, RecognisedDictations)
{
    expectFormats({
        // Tidy steps: hesitations, stutters, spoken punctuation, capitals, a final period.
        {u"um so we we went home", u"So we went home.", std::nullopt, {}},
        {u"is it ready question mark", u"Is it ready?", std::nullopt, {}},
        {u"the deadline is march third", u"The deadline is March 3rd.", std::nullopt, {}},
        // Filler restart: the driver records the repeated opening phrase it removed.
        {u"in the, in the garden we sat", u"In the garden we sat.", std::nullopt, {u"repeated-open-phrase"}},
        // Paragraphs: a spoken change of subject starts one.
        {u"we shipped it period separately comma we need a room period", u"We shipped it.\n\nSeparately, we need a room.",
            std::nullopt, {u"explicit-topic-break"}},
        // A spoken sequence: one item a line.
        {u"first comma book the room period second comma send the invite period",
            u"First, book the room.\nSecond, send the invite.", std::nullopt, {u"enumerated-list"}},
        {u"The first thing is the budget. The second thing is the timeline. The third thing is hiring.",
            u"The first thing is the budget.\nThe second thing is the timeline.\nThe third thing is hiring.", std::nullopt,
            {u"ordinal-topic-list", u"ordinal-topic-list"}},
        // Labelled sections: the planner's paragraphs, which record no edit.
        {u"Budget: fine. Timeline: late. Owner: Sam.", u"Budget: fine.\n\nTimeline: late.\n\nOwner: Sam.", std::nullopt, {}},
        // Contrast comma.
        {u"send the contract to the new tenant not the agent", u"Send the contract to the new tenant, not the agent.",
            std::nullopt, {u"destination-contrast-comma"}},
        // Spoken numbered and semicolon lists: a lead-in line, one item a line, the rest after a blank line.
        {u"okay here's my shopping list for the weekend comma number one comma buy milk and eggs comma number two "
         u"comma can we book the room for saturday comma and number three comma pick up the dry cleaning period then "
         u"i'm done for today",
            u"Okay here's my shopping list for the weekend:\n\n1. Buy milk and eggs.\n2. Can we book the room for "
            u"saturday?\n3. Pick up the dry cleaning.\n\nThen I'm done for today.",
            std::nullopt, {u"spoken-number-list"}},
        {u"three things colon buy milk semicolon call the bank about the loan semicolon and pay the rent period then "
         u"we can finally relax",
            u"Three things:\n\n- Buy milk.\n- Call the bank about the loan.\n- Pay the rent.\n\nThen we can finally relax.",
            std::nullopt, {u"explicit-spoken-semicolon-list"}},
        // An e-mail: greeting line, body, closing and signature.
        {u"hi all thanks for the quick turnaround on the budget period i have attached the final numbers period if "
         u"anything looks off by tomorrow call me period thanks again comma talk soon period mark",
            u"Hi all,\n\nThanks for the quick turnaround on the budget. I have attached the final numbers. If anything "
            u"looks off by tomorrow, call me.\n\nThanks again, talk soon,\nMark",
            std::nullopt,
            {u"email-greeting", u"body-capitalization", u"email-introductory-condition-comma", u"email-closing-block"}},
        // The unfinished ending loses the period the tidy pass gave it, with or without trailing space.
        {u"we talked about the", u"We talked about the", std::nullopt, {}},
        {u"bring the chairs and  ", u"Bring the chairs and", std::nullopt, {}},
        {u"it is done.", u"It is done.", std::nullopt, {}},
    });
}

TEST(FormatLevel, LayoutOnlyWhereATextStartsALineAndASentence)
{
    const std::u16string sequence = u"First, book the room. Second, send the invite. Finally, order lunch.";
    const std::u16string topic = u"we shipped it period separately comma we need a room period";
    expectFormats({
        {sequence, u"First, book the room.\nSecond, send the invite.\nFinally, order lunch.", std::nullopt,
            {u"enumerated-list", u"enumerated-list"}},
        {sequence, sequence, std::nullopt, {}, false, true},
        {sequence, sequence, std::nullopt, {}, true, false},
        {topic, u"We shipped it. Separately, we need a room.", std::nullopt, {}, true, false},
        {topic, u"we shipped it. Separately, we need a room.", std::nullopt, {}, false, true},
        // The filler rules run without layout too.
        {u"in the, in the garden we sat", u"in the garden we sat", std::nullopt, {u"repeated-open-phrase"}, false, false},
    });
}

TEST(FormatLevel, FallbackReasonsOfRealDictations)
{
    const std::u16string conditional = u"We can go. If it rains. we stay home";
    const std::u16string newLiteral = u"she wrote \"hello\" and email john at example dot com";
    expectFormats({
        // A conditional clause split by a full stop: the raw transcript, whatever the flags.
        {conditional, conditional, u"ambiguous-tidy-conditional-join", {}},
        {conditional, conditional, u"ambiguous-tidy-conditional-join", {}, false, false},
        // The tidy pass made a second literal (the address) beside the quoted one.
        {newLiteral, newLiteral, u"tidy-changed-protected-literal", {}},
        {newLiteral, newLiteral, u"tidy-changed-protected-literal", {}, false, false},
        // Nothing to lay out: layout's own check refuses an empty text, which is all there was.
        {u"", u"", u"layout-empty", {}},
        {u"", u"", std::nullopt, {}, false, false},
    });
}

TEST(FormatLevel, ProtectedLiteralsNeverChange)
{
    expectFormats({
        // Only a literal: it comes back exactly as spoken.
        {u"\"quoted only\"", u"\"quoted only\"", std::nullopt, {}},
        {u"`um  hi`", u"`um  hi`", std::nullopt, {}},
        // A literal the tidy pass would change: the entry's gate gives the raw text back silently.
        {u"she wrote \"um hi\" to me", u"she wrote \"um hi\" to me", std::nullopt, {}},
        {u"  ", u"  ", std::nullopt, {}},
    });
}

TEST(FormatLevel, RawIsNormalisedOnce)
{
    // A decomposed accent is composed, and a fallback gives the composed raw text.
    EXPECT_EQ(DeterministicFormat::format(u"caf\u0065\u0301 is open", true, true).text, u"Caf\u00E9 is open.");
    EXPECT_EQ(DeterministicFormat::format(u"We can go. If it rains. we stay caf\u0065\u0301", true, true).text,
        u"We can go. If it rains. we stay caf\u00E9");
}

// The driver's checks on tidied texts that the entry's gate would have refused or never produces.
TEST(FormatTidied, ChecksOfTheDriverItself)
{
    // Questions: the tidied text lost one the raw transcript asked.
    Result r = formatTidied(u"Is it ready.", u"is it ready?", true);
    EXPECT_EQ(r.text, u"is it ready?");
    EXPECT_EQ(r.fallbackReason, u"tidy-dropped-question-mark");
    EXPECT_TRUE(r.edits.empty());
    // A self-corrected question may lose its first question mark.
    r = formatTidied(u"How about Friday?", u"how about monday? no wait, how about friday?", true);
    EXPECT_EQ(r.text, u"How about Friday?");
    EXPECT_FALSE(r.fallbackReason);

    // The unfinished ending again, now with its edit.
    r = formatTidied(u"We talked about the.", u"we talked about the", false);
    EXPECT_EQ(r.text, u"We talked about the");
    EXPECT_FALSE(r.fallbackReason);
    ASSERT_EQ(r.edits.size(), 1u);
    EXPECT_EQ(r.edits[0], (FormatEdit{u"restore-unfinished-ending", u"We talked about the.", u"We talked about the"}));

    // Dropping ", you know," makes "word hmm" a sentence about a word, a protected literal the
    // raw transcript did not have: without layout and with it, the raw transcript comes back.
    const std::u16string raw = u"she said \"hi\" the word you know hmm is odd";
    const std::u16string tidied = u"She said \"hi\". The word, you know, hmm is odd.";
    ASSERT_EQ(DictationTextSafety::protectedSubstrings(tidied), DictationTextSafety::protectedSubstrings(raw));
    for (const bool layout : {false, true}) {
        r = formatTidied(tidied, raw, layout);
        EXPECT_EQ(r.text, raw) << layout;
        EXPECT_EQ(r.fallbackReason, layout ? u"final-protected-literal-invariant" : u"partial-protected-literal-invariant");
        EXPECT_TRUE(r.edits.empty()) << layout;
    }
}

// Layout steps that go wrong: the driver keeps the text before layout, or the text without the
// planned breaks, and says why.
TEST(FormatTidied, LayoutMistakesFallBack)
{
    const std::u16string raw = u"send the contract to the new tenant not the agent. we meet at 5:30. ok?";
    const std::u16string tidied = u"Send the contract to the new tenant not the agent. We meet at 5:30. Ok?";
    const std::u16string snapshot = u"Send the contract to the new tenant, not the agent. We meet at 5:30. Ok?";
    const std::vector<std::u16string> snapshotRules{u"destination-contrast-comma"};

    struct Mistake {
        std::u16string name;
        std::function<std::u16string(std::u16string_view)> rewrite;
        std::u16string reason;
    };
    const std::vector<Mistake> mistakes{
        {u"drops a word", [](std::u16string_view t) { return std::u16string(t.substr(5)); }, u"layout-changed-word-sequence"},
        {u"empties", [](std::u16string_view) { return std::u16string(); }, u"layout-empty"},
        {u"writes a number as words", [](std::u16string_view t) {
             std::u16string s(t);
             s.replace(s.find(u"5:30"), 4, u"five thirty");
             return s;
         }, u"layout-changed-word-sequence"},
        {u"rewrites a number's punctuation", [](std::u16string_view t) {
             std::u16string s(t);
             s.replace(s.find(u"5:30"), 4, u"5.30");
             return s;
         }, u"layout-changed-number-spelling"},
        {u"drops the question", [](std::u16string_view t) {
             std::u16string s(t);
             s.back() = u'.';
             return s;
         }, u"layout-changed-question-count"},
    };
    for (const Mistake& mistake : mistakes) {
        LayoutSteps steps = standardLayoutSteps();
        steps.layoutEmail = [&](std::u16string_view text, FormatEdits& edits) {
            std::u16string changed = mistake.rewrite(text);
            edits.push_back(FormatEdit{u"faulty-layout", std::u16string(text), changed});
            return changed;
        };
        const Result r = formatTidied(tidied, raw, true, steps);
        EXPECT_EQ(r.text, snapshot) << printable(mistake.name);
        EXPECT_EQ(r.fallbackReason, mistake.reason) << printable(mistake.name);
        EXPECT_EQ(ruleIds(r.edits), snapshotRules) << printable(mistake.name);
    }

    // A plan that does not fit the text: every rule's work stays, the breaks are not written.
    for (const BreakPlan& plan : {BreakPlan{{0}, {}}, BreakPlan{{}, {100}}, BreakPlan{{3, 3}, {}}}) {
        LayoutSteps steps = standardLayoutSteps();
        steps.layoutEmail = [](std::u16string_view text, FormatEdits& edits) {
            std::u16string changed(text);
            changed.replace(0, 4, u"SEND");
            edits.push_back(FormatEdit{u"capital-layout", std::u16string(text), changed});
            return changed;
        };
        steps.planBreaks = [&](std::u16string_view, bool) { return plan; };
        const Result r = formatTidied(tidied, raw, true, steps);
        EXPECT_EQ(r.text, u"SEND the contract to the new tenant, not the agent. We meet at 5:30. Ok?");
        EXPECT_EQ(r.fallbackReason, std::u16string(invalidBreakIndexReason));
        EXPECT_EQ(ruleIds(r.edits), (std::vector<std::u16string>{u"destination-contrast-comma", u"capital-layout"}));
    }
}

TEST(FormatLevel, BlankLine)
{
    struct Case {
        std::u16string text;
        bool blank;
    };
    const std::vector<Case> cases{
        {u"One.\n\nTwo.", true},
        {u"One. \t\n \n\t Two.", true},
        {u"One.\n\n\n\nTwo.", true},
        {u"One.\nTwo.", false},
        {u"\n\nTwo.", false},
        {u"One.\n\n", false},
        {u"", false},
        // Inside a quoted literal it is the literal's own.
        {u"She wrote \"One.\n\nTwo.\" to me", false},
        {u"She wrote \"One.\n\nTwo.\" to me.\n\nThen left.", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasBlankLine(c.text), c.blank) << printable(c.text);
}

TEST(FormatLevel, SpeakerParagraphsKeepTopicRulesOut)
{
    // A blank line the speaker made: the explicit topic break stays out, the text keeps its paragraphs.
    const Result r = DeterministicFormat::format(u"We shipped it.\n\nThe room is booked. Separately, we need a cake.", true, true);
    EXPECT_EQ(printable(r.text), printable(u"We shipped it.\n\nThe room is booked. Separately, we need a cake."));
    EXPECT_FALSE(r.fallbackReason);
}

// Long dictations come back whole: no crash, every protected literal as spoken, words unchanged.
TEST(FormatLevel, LongDictations)
{
    std::u16string raw;
    while (raw.size() < 8000)
        raw += u"we met the team on monday period she said \"the launch is late\" period first comma book the room "
               u"period second comma send the invite period anyway comma the budget is fine period ";
    const Result r = DeterministicFormat::format(raw, true, true);
    EXPECT_FALSE(r.text.empty());
    EXPECT_EQ(DictationTextSafety::protectedSubstrings(r.text), DictationTextSafety::protectedSubstrings(raw));
    if (!r.fallbackReason) {
        EXPECT_FALSE(layoutInvariantFailure(DeterministicFormat::format(raw, true, false).text, r.text)) << "layout changed the words";
    }
}

// Several dictations at once share only the pattern cache and the protected-span memo.
TEST(FormatLevel, RunsFromSeveralThreadsAtOnce)
{
    const std::vector<std::u16string> raws{
        u"we shipped it period separately comma we need a room period",
        u"The first thing is the budget. The second thing is the timeline.",
        u"she wrote \"hello\" and email john at example dot com",
        u"We can go. If it rains. we stay home",
    };
    std::vector<Result> expected;
    for (const std::u16string& raw : raws)
        expected.push_back(DeterministicFormat::format(raw, true, true));
    std::vector<std::vector<Result>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (const std::u16string& raw : raws)
                    seen[t].push_back(DeterministicFormat::format(raw, true, true));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<Result>& results : seen) {
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].text, expected[i % raws.size()].text);
            EXPECT_EQ(results[i].fallbackReason, expected[i % raws.size()].fallbackReason);
        }
    }
}

} // namespace
} // namespace sayloft::DeterministicFormat
