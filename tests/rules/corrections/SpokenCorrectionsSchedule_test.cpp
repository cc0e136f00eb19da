// Rules 1 and 2: repeated-lead and schedule corrections.
#include <gtest/gtest.h>

#include "tests/rules/corrections/SpokenCorrectionsTestSupport.h"

namespace sayloft {
namespace {

using testing::CorrectionCase;
using testing::expectResolutions;
using testing::resolved;

TEST(RepeatedLeadCorrection, KeepsTheLeadOnceWithTheNewValue)
{
    // The repeated lead is compared without regard to case and kept as first written, so "MEET ME"
    // does not replace "meet me". The closing mark comes from the first sentence, which is why "Is
    // it Tuesday." ends as a question, and a greeting before the lead stays.
    expectResolutions({
        {"Meet me Monday. No wait, meet me Tuesday.", "Meet me Tuesday."},
        {"Meet me Monday. No wait, MEET ME Tuesday.", "Meet me Tuesday."},
        {"The total is $40. Sorry, the total is $45.", "The total is $45."},
        {"Call at 3:30 PM. No wait, call at 4:15 PM.", "Call at 4:15 PM."},
        {"Is it Monday? Sorry, is it Tuesday.", "Is it Tuesday?"},
        {"Hi Sam, meet me Monday. No wait, meet me Tuesday.", "Hi Sam, meet me Tuesday."},
    });
}

TEST(RepeatedLeadCorrection, LeavesWhatIsNoCorrection)
{
    // The repeat must bring a value of the same kind: a day is not replaced by "in the morning",
    // nor "now" by a day. "Word for word" asks for exact text and "He said" reports speech, so
    // both switch the correction off.
    const char* unchanged[] = {
        "Is it Monday? No wait, is it Tuesday?",
        "See you Tuesday. No wait, see you in the morning.",
        "Leave right now. Sorry, leave right Monday.",
        "Read this word for word. Meet me Monday. No wait, meet me Tuesday.",
        "He said meet me Monday. No wait, meet me Tuesday.",
    };
    for (const char* text : unchanged)
        EXPECT_EQ(resolved(text), text);
    // The new amount lost its currency mark: rule 1 keeps both.
    EXPECT_NE(resolved("The total is $40. Sorry, the total is 45."), "The total is 45.");
    // Other text before the comma: the lead starts after it, which is no greeting.
    EXPECT_EQ(resolved("Sure, meet me Monday. No wait, meet me Tuesday."),
        "Sure, meet me Monday. No wait, meet me Tuesday.");
}

TEST(ScheduleCorrection, KeepsTheNewDayAndTime)
{
    // The new time is written in digits even if it was spoken as "four". Fillers such as "say" and
    // "how about" are dropped. The question mark stays only where the sentence itself is a
    // question: "Can we do" keeps it, while the bare proposal ends in a full stop.
    expectResolutions({
        {"Tuesday at 3, no wait, Wednesday at four", "Wednesday at 4"},
        {"Tuesday at 3, sorry, how about Wednesday at 4?", "Wednesday at 4."},
        {"Can we do Tuesday at 3, sorry, how about Wednesday at 4?", "Can we do Wednesday at 4?"},
        {"Let's meet, say, Monday at 10, no wait, Tuesday at 11.", "Let's meet Tuesday at 11."},
        {"Friday at 2, actually, let's say Friday at 3 instead", "Friday at 3"},
        {"Tuesday at 3 PM, sorry, Wednesday at 4 PM works.", "Tuesday at 3 PM, sorry, Wednesday at 4 PM works."},
    });
}

TEST(ScheduleCorrection, ACorrectedDayWithATimeKeepsOnlyTheNewPair)
{
    FormatEdits edits;
    // A single edit has to replace day and time together. Two separate edits could give the same
    // text, so the count is checked too.
    EXPECT_EQ(resolved("Book it for Monday at 9, no wait, Thursday at 10.", true, &edits),
        "Book it for Thursday at 10.");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].rule, u"explicit-schedule-correction");
    EXPECT_EQ(edits[0].before, u"Monday at 9, no wait, Thursday at 10");
}

} // namespace
} // namespace sayloft
