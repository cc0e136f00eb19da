#include "format/breaks/BreakPlanners.h"
#include "format/breaks/BreakRenderer.h"
#include "format/LayoutInvariants.h"
#include "format/common/SentenceStartTokens.h"
#include "format/breaks/TopicShiftPlanner.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

struct PlanCase {
    std::u16string text;
    std::optional<BreakPlan> expected;
};

std::string describe(const std::optional<BreakPlan>& plan)
{
    if (!plan)
        return "no plan";
    std::string out = "paragraphs";
    for (const int i : plan->paragraphBreaks)
        out += " " + std::to_string(i);
    out += " lines";
    for (const int i : plan->lineBreaks)
        out += " " + std::to_string(i);
    return out;
}

TEST(SentenceStartTokens, AbbreviationsInitialsAndClosedMarks)
{
    EXPECT_TRUE(sentenceStartTokenIndices(u"").empty());
    EXPECT_TRUE(sentenceStartTokenIndices(u"Done.").empty()); // the last token never counts
    EXPECT_EQ(sentenceStartTokenIndices(u"Dr. Smith met J. Doe. Then e.g. this! 1. go \u201Cstop.\u201D and e.g.) ok? (fine.) x"),
        (std::vector<int>{5, 8, 9, 11, 13, 14, 15}));
}

TEST(BreakPlanners, LabelsAndQuestions)
{
    const PlanCase cases[] = {
        {u"", std::nullopt},
        {u"Budget:", std::nullopt},
        {u"  \n\n  ", std::nullopt},
        {u"Budget: we are on track. Timeline: two weeks late. Owner: Anna is in charge.", BreakPlan{{5, 9}, {}}},
        {u"Budget: we are on track. Timeline: two weeks late.", std::nullopt},
        {u"Question: what is the plan? Answer: we ship on Monday morning. Question: who owns it? Answer: Anna owns the release.",
            BreakPlan{{11}, {5, 15}}},
        {u"We need: milk and eggs. They said: soon. You know: whatever.", std::nullopt},
        {u"What is the plan? We ship the new build on Monday. Who owns it? Anna owns the whole release process now. "
         u"When is the review? The review happens on Friday afternoon.",
            BreakPlan{{11, 21}, {}}},
        {u"1. What is the plan? We ship the new build on Monday. 2. Who owns it? Anna owns the whole release process now. "
         u"3. When is the review? The review happens on Friday afternoon.",
            BreakPlan{{12, 23}, {5, 16, 28}}},
        // Two questions only; a first segment that is no question; two questions in a row; a
        // four-token answer.
        {u"What is the plan? We ship the new build on Monday. Who owns it? Anna owns the whole release process now.", std::nullopt},
        {u"Hello there. What is the plan? We ship the new build on Monday. Who owns it? Anna owns the whole release process now. "
         u"When is the review? The review happens on Friday afternoon.",
            std::nullopt},
        {u"What is the plan? Who owns it? Anna owns the whole release process now. When is the review? The review happens on Friday.",
            std::nullopt},
        {u"What is the plan? We ship on Monday. Who owns it? Anna owns the whole release process now. When is the review? "
         u"The review happens on Friday afternoon.",
            std::nullopt},
        {u"1. Buy milk. 2. Call mom. 3. Pay bills.", std::nullopt},
        {u"Steps: 1. Budget: fine. 2. Owner: Anna.", std::nullopt},
        // A question after a closing quote that goes on in lower case gets no paragraph break.
        {u"Why did we stop? We ran out of time and money. Who said \u201Cwait.\u201D who then asked why? "
         u"Nobody remembers that at all now. Where next? We go home to rest tonight.",
            BreakPlan{{24}, {}}},
        // Labels and question marks inside protected literals count for nothing.
        {u"\"Budget: fine. Timeline: late. Owner: Anna.\" was the note we got.", std::nullopt},
        {u"Notes: \"why?\" ok. Budget: fine, really fine. Timeline: late by two weeks. Owner: Anna does it.",
            BreakPlan{{3, 7, 12}, {}}},
    };
    for (const PlanCase& c : cases)
        EXPECT_EQ(describe(planBreaks(c.text, false)), describe(c.expected)) << text::toUtf8(c.text);
}

TEST(BreakPlanners, ReadLabel)
{
    const std::u16string text = u"Project status: fine. we need: x. This: y. Re-do it\u2019s list: z\nnext: w";
    const LayoutTokens tokens(text);
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    static const WordSet pronouns{u"we", u"this"};
    EXPECT_EQ(readLabel(0, tokens, spans, pronouns), (Label{0, 2, u"project status"}));
    EXPECT_EQ(readLabel(3, tokens, spans, pronouns), std::nullopt);                 // "we need:"
    EXPECT_EQ(readLabel(6, tokens, spans, pronouns), (Label{6, 7, u"this"}));       // one pronoun word is a label
    EXPECT_EQ(readLabel(8, tokens, spans, pronouns), (Label{8, 11, u"re-do it\u2019s list"}));
    EXPECT_EQ(readLabel(11, tokens, spans, pronouns), std::nullopt);               // a label lies on one line
    EXPECT_EQ(readLabel(12, tokens, spans, pronouns), (Label{12, 13, u"next"}));
    EXPECT_EQ(readLabel(1, tokens, spans, pronouns), (Label{1, 2, u"status"}));
    EXPECT_EQ(readLabel(2, tokens, spans, pronouns), std::nullopt);                // "fine." is no label word
    const LayoutTokens last(u"Summary:");
    EXPECT_EQ(readLabel(0, last, {}, pronouns), std::nullopt);                     // nothing follows
}

// Sentences of exactly eight tokens with no topic opener, no sequence word and no condition.
std::u16string plainSentences(int count)
{
    static const std::u16string sentences[] = {
        u"We looked at the sales numbers this morning. ",
        u"The team thinks the trend is mostly seasonal. ",
        u"Our largest customer renewed for two more years. ",
        u"Support tickets went down after the last release. ",
    };
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += sentences[i % 4];
    return text;
}

std::vector<int> topicBreaks(const std::u16string& text, bool blankLine = false)
{
    return planTopicBreaks(text, blankLine).paragraphBreaks;
}

TEST(TopicShiftPlanner, TopicOpenersNeedLongParagraphsAndLongTexts)
{
    const std::u16string byTheWay = u"By the way, the office will be closed on Friday. ";
    // After 32 tokens of a 73-token text: a break before "By".
    EXPECT_EQ(topicBreaks(plainSentences(4) + byTheWay + plainSentences(4)), (std::vector<int>{32}));
    // After 24 tokens it is too early; the paragraph then grows past 44 and breaks at 50.
    EXPECT_EQ(topicBreaks(plainSentences(3) + byTheWay + plainSentences(5)), (std::vector<int>{50}));
    // Under 60 tokens only a paragraph longer than 44 breaks, with at least 15 tokens after.
    EXPECT_TRUE(topicBreaks(plainSentences(7)).empty());
    EXPECT_EQ(topicBreaks(plainSentences(8)), (std::vector<int>{48}));
    // The speaker's own blank line: no breaks at all.
    EXPECT_TRUE(topicBreaks(plainSentences(20), true).empty());
    EXPECT_TRUE(topicBreaks(u"").empty());
    EXPECT_TRUE(topicBreaks(u"no sentence ends here at all").empty());
}

TEST(TopicShiftPlanner, AnywayCountsFromTheThirdSentenceAndAlsoNeedsAComma)
{
    // A 25-token first sentence, then "Anyway" as the second sentence: no topic shift.
    const std::u16string longFirst = u"We spent most of the afternoon going through every single line of the budget "
                                     u"with the finance team and the two new junior analysts today. ";
    const std::u16string anyway = u"Anyway, the plan for the launch is still on. ";
    const std::vector<int> second = topicBreaks(longFirst + anyway + plainSentences(4));
    EXPECT_EQ(std::count(second.begin(), second.end(), 25), 0);
    const std::u16string two = u"We spent the afternoon going through the budget with the finance team today. "
                               u"It took much longer than any of us had expected it to. ";
    EXPECT_EQ(topicBreaks(two + anyway + plainSentences(4)), (std::vector<int>{25}));
    const std::vector<int> also = topicBreaks(two + u"Also the plan for the launch is still on. " + plainSentences(4));
    EXPECT_EQ(std::count(also.begin(), also.end(), 25), 0);
    EXPECT_EQ(topicBreaks(two + u"Also, the plan for the launch is still on. " + plainSentences(4)), (std::vector<int>{25}));
}

TEST(TopicShiftPlanner, ShortSentenceHandsItsBreakToTheTopicOpener)
{
    // 48 tokens, a 4-token sentence, then a topic opener: the break goes before the opener.
    const std::u16string text = plainSentences(6) + u"That was all good. " + u"One more thing, the printer is broken again. "
        + plainSentences(3);
    EXPECT_EQ(topicBreaks(text), (std::vector<int>{52}));
}

TEST(TopicShiftPlanner, SequencesStayTogether)
{
    const std::u16string text = plainSentences(2) + u"First, we clean up the old reports from last year. " + plainSentences(3)
        + u"Then, we move the new files into the shared folder. " + plainSentences(3)
        + u"Finally, we tell the whole team about the change. " + plainSentences(4);
    const LayoutTokens tokens(text);
    const std::vector<int> breaks = topicBreaks(text);
    // Nothing between the start of the "First" sentence and the start of the "Finally" sentence,
    // although the paragraph passes 44 tokens there.
    for (const int b : breaks)
        EXPECT_FALSE(b > 16 && b <= 16 + 10 + 24 + 10 + 24) << b;
    EXPECT_FALSE(breaks.empty()); // after the sequence the long paragraph breaks
    EXPECT_EQ(sequenceMarker(tokens, 16), std::optional<bool>(false));
    EXPECT_EQ(sequenceMarker(tokens, 50), std::optional<bool>(true));

    const LayoutTokens leads(u"And first x. So first, y. Then we z. And then w. Second z. Second, q.");
    EXPECT_EQ(sequenceMarker(leads, 0), std::nullopt);               // "And first" starts none
    EXPECT_EQ(sequenceMarker(leads, 3), std::optional<bool>(false)); // "So first,"
    EXPECT_EQ(sequenceMarker(leads, 6), std::nullopt);               // "Then we"
    EXPECT_EQ(sequenceMarker(leads, 9), std::optional<bool>(true));  // "And then"
    EXPECT_EQ(sequenceMarker(leads, 12), std::nullopt);              // "Second" without a comma
    EXPECT_EQ(sequenceMarker(leads, 14), std::optional<bool>(true));
}

TEST(TopicShiftPlanner, DanglingConditionsStayWithTheirSentence)
{
    const std::u16string ask = u"Can you check the numbers for me today please? ";
    // Where a 45-token paragraph would break before "Can", the condition keeps them together.
    std::vector<int> breaks = topicBreaks(plainSentences(5) + u"If you get a minute. " + ask + plainSentences(3));
    EXPECT_EQ(std::count(breaks.begin(), breaks.end(), 45), 0);
    EXPECT_EQ(breaks, (std::vector<int>{54}));
    // A question mark closing the condition lifts the guard.
    EXPECT_EQ(topicBreaks(plainSentences(5) + u"If you get a minute? " + ask + plainSentences(3)), (std::vector<int>{45}));

    const LayoutTokens tokens(u"If you need anything, let me know. Just ask. If it rains, we stay. Tomorrow we go. "
                              u"And of course if x. y. so of course. z.");
    EXPECT_TRUE(isDanglingCondition(tokens, 0, 7));   // "Just" follows up the condition
    EXPECT_FALSE(isDanglingCondition(tokens, 9, 14)); // "Tomorrow" does not
    EXPECT_TRUE(isDanglingCondition(tokens, 17, 22)); // fillers and "of course" are skipped
    EXPECT_FALSE(isDanglingCondition(tokens, 23, 26)); // "so of course." ends on s itself: no condition
}

TEST(TopicShiftPlanner, WordKeysAndTopicOpeners)
{
    const LayoutTokens tokens(u"\u201CFirst, 2nd Don\u2019t! By the way one more thing another thing oh and");
    EXPECT_EQ(topicWordKey(tokens, 0), u"first");
    EXPECT_EQ(topicWordKey(tokens, 1), u"nd");
    EXPECT_EQ(topicWordKey(tokens, 2), u"don't");
    EXPECT_EQ(topicWordKey(tokens, 99), u"");
    EXPECT_TRUE(opensTopicShift(tokens, 3));  // by the way
    EXPECT_TRUE(opensTopicShift(tokens, 6));  // one more thing
    EXPECT_TRUE(opensTopicShift(tokens, 9));  // another thing
    EXPECT_TRUE(opensTopicShift(tokens, 11)); // oh and
    EXPECT_FALSE(opensTopicShift(tokens, 0));
    EXPECT_FALSE(opensTopicShift(tokens, 12));
}

TEST(TopicShiftPlanner, LineFeedsAndQuotesAreRespected)
{
    // A sentence after a line feed starts a new paragraph count: no planned break there or soon after.
    EXPECT_TRUE(topicBreaks(plainSentences(5) + u"\n" + plainSentences(5)).empty());
    // A lower-case word after a closed quotation goes on with the sentence.
    // (At 51 the paragraph is past 44 tokens, so the boundary would otherwise break.)
    const std::u16string quoted = plainSentences(6) + u"He said \u201Cstop.\u201D and we did stop right there. " + plainSentences(3);
    const std::vector<int> breaks = topicBreaks(quoted);
    EXPECT_EQ(std::count(breaks.begin(), breaks.end(), 51), 0);
    EXPECT_FALSE(breaks.empty());
}

// Long dictations with protected literals at several places: every planned break lies at a
// sentence start outside every protected span, and rendering keeps the invariants.
TEST(BreakPlanners, LongDictationsNeverBreakInsideProtectedSpans)
{
    const std::u16string dictations[] = {
        plainSentences(3) + u"She wrote \u201CThis is fine. It really works. Ship it today. We are done. Thanks a lot. "
                            u"Really.\u201D and then left. "
            + plainSentences(6) + u"Anyway, see https://example.com/a.b?c=1. It has the notes. " + plainSentences(4),
        u"`make test. make install. make clean.` " + plainSentences(10) + u"By the way, mail jo.doe@example.org. "
            + plainSentences(5) + u"\"quoted. text. here.\"",
        plainSentences(25),
    };
    for (const std::u16string& text : dictations) {
        const std::size_t words = text::splitAtWhitespace(text).size();
        ASSERT_GE(words, 60u);
        ASSERT_LE(words, 210u);
        EXPECT_FALSE(planBreaks(text, false)) << text::toUtf8(text);
        const BreakPlan plan = planTopicBreaks(text, false);
        EXPECT_FALSE(plan.paragraphBreaks.empty()) << text::toUtf8(text);
        const LayoutTokens tokens(text);
        const TextRanges spans = DictationTextSafety::protectedRanges(text);
        const std::vector<int> starts = sentenceStartTokenIndices(text);
        int previous = 0;
        for (const int b : plan.paragraphBreaks) {
            EXPECT_NE(std::find(starts.begin(), starts.end(), b), starts.end()) << b;
            EXPECT_FALSE(liesInsideSortedSpans(tokens.boundaryOffset(static_cast<std::size_t>(b)), spans)) << b;
            EXPECT_GE(static_cast<int>(tokens.size()) - b, 15);
            EXPECT_GT(b, previous);
            previous = b;
        }
        const RenderedBreaks rendered = renderBreaks(plan.paragraphBreaks, plan.lineBreaks, text);
        ASSERT_FALSE(rendered.failureReason);
        EXPECT_EQ(layoutInvariantFailure(text, rendered.text), std::nullopt);
        EXPECT_EQ(DictationTextSafety::protectedSubstrings(rendered.text), DictationTextSafety::protectedSubstrings(text));
    }
    // The plain dictation: every paragraph longer than 44 tokens breaks at the next sentence.
    EXPECT_EQ(planTopicBreaks(plainSentences(25), false).paragraphBreaks, (std::vector<int>{48, 96, 144}));
}

// The 8 000-character limit with literals at every position of the cycle, labels and questions
// among them: plans stay inside the text, never split a literal, and render cleanly.
TEST(BreakPlanners, LongestDictationsWithLiteralsEverywhere)
{
    static const std::u16string pieces[] = {
        u"\"Budget: fine. Owner: me?\" ", u"We looked at it again. ", u"`a. b? c.` ", u"Why now? ",
        u"See https://example.com/x.y?z=1. ", u"Timeline: late. ", u"Anyway, mail jo@example.org today. ",
        u"\u2018It\u2019s done. Really.\u2019 ", u"1. ", u"First, then. ", u"\n", u"If we can. ",
    };
    for (std::size_t offset = 0; offset < std::size(pieces); ++offset) {
        std::u16string text;
        for (std::size_t i = offset; text.size() < 8000; ++i)
            text += pieces[i % std::size(pieces)];
        for (const bool blankLine : {false, true}) {
            std::optional<BreakPlan> plan = planBreaks(text, blankLine);
            if (!plan)
                plan = planTopicBreaks(text, blankLine);
            const LayoutTokens tokens(text);
            const TextRanges spans = DictationTextSafety::protectedRanges(text);
            for (const std::vector<int>* list : {&plan->paragraphBreaks, &plan->lineBreaks})
                for (const int b : *list) {
                    ASSERT_GE(b, 1);
                    ASSERT_LT(static_cast<std::size_t>(b), tokens.size());
                    EXPECT_FALSE(liesInsideSortedSpans(tokens.boundaryOffset(static_cast<std::size_t>(b)), spans)) << b;
                }
            const RenderedBreaks rendered = renderBreaks(plan->paragraphBreaks, plan->lineBreaks, text);
            ASSERT_FALSE(rendered.failureReason);
            EXPECT_EQ(layoutInvariantFailure(text, rendered.text), std::nullopt);
            EXPECT_EQ(DictationTextSafety::protectedSubstrings(rendered.text), DictationTextSafety::protectedSubstrings(text));
        }
    }
}

TEST(BreakPlanners, LabelledSectionsKeepTopicBreaksBeforeTheFirstLabel)
{
    const std::u16string text = plainSentences(8) + plainSentences(2) + u"Budget: we are on track for the year. "
        + u"Timeline: two weeks late on the new site. Owner: Anna is in charge of it.";
    const std::optional<BreakPlan> plan = planBreaks(text, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->paragraphBreaks, (std::vector<int>{48, 80, 88, 96}));
    EXPECT_TRUE(plan->lineBreaks.empty());
    EXPECT_EQ(planBreaks(text, true)->paragraphBreaks, (std::vector<int>{80, 88, 96}));
}

} // namespace
} // namespace sayloft::DeterministicFormat
