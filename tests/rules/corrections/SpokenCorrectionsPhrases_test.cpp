// Rules 10 to 17: prepositions, units, labelled numbers, typed values and names.
#include <gtest/gtest.h>

#include "tests/rules/corrections/SpokenCorrectionsTestSupport.h"

namespace sayloft {
namespace {

using testing::expectResolutions;
using testing::expectUnchanged;
using testing::resolved;

TEST(PrepositionCorrections, Resolve)
{
    // The edit covers only the old phrase, the cue and the new phrase. "Leave it" before it and
    // the full stop after it lie outside, so they cannot be changed by the replacement.
    FormatEdits edits;
    EXPECT_EQ(resolved("Leave it in the kitchen, no wait, on the table.", true, &edits), "Leave it on the table.");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].rule, u"explicit-short-preposition-correction");
    EXPECT_EQ(edits[0].before, u"in the kitchen, no wait, on the table");
    EXPECT_EQ(edits[0].after, u"on the table");

    // The first case has no commas around "no"; the repeated "in the" is what marks the
    // correction. The two sides may also use different prepositions, as "in" and "on" do above,
    // but a move to a place name keeps "to" on both sides.
    expectResolutions({
        {"Put it in the drawer no in the box.", "Put it in the box."},
        {"Meet at Anna's house, sorry, at Ben's house.", "Meet at Ben's house."},
        {"Put it in the box, sorry, in the bag and close it", "Put it in the bag and close it"},
        {"Send it to Boston, sorry, to Chicago.", "Send it to Chicago."},
        {"Fly to New York, no wait, to San Francisco", "Fly to San Francisco"},
        {"To Boston, sorry, to Chicago", "To Chicago"},
    });
    // Here the match starts the text, so the lower-case "on" becomes the first word and the flag
    // decides its case.
    EXPECT_EQ(resolved("In the kitchen, no wait, on the table.", true), "On the table.");
    EXPECT_EQ(resolved("In the kitchen, no wait, on the table.", false), "on the table.");
}

TEST(PrepositionCorrections, LeaveWhatIsNoCorrectionAlone)
{
    // The new phrase has to end where the thought ends. "is fine" turns it into the subject of a
    // clause, and "table's edge" shows that the noun goes on. The question with "or wait" offers a
    // choice, and "from" after "to" is a different direction.
    expectUnchanged({
        "Put it in the box, sorry, in the bag is fine",
        "He said in the kitchen, no wait, in the garage",
        "Should it go in the box, or wait, in the bag?",
        "Send it to Boston, sorry, from Chicago.",
        "Put it in the kitchen, sorry, on the table's edge",
    });
}

TEST(UnitCorrections, Resolve)
{
    // The noun may stand on both sides or on one. In "three, sorry, four chairs" it comes only
    // after the new number, and in "3 apples, no, 4" only after the old one, so it has to be
    // carried over to give "4 apples".
    expectResolutions({
        {"I have three questions, sorry, four questions.", "I have four questions."},
        {"Attach one file, sorry, two files.", "Attach two files."},
        {"I have three questions. I mean, four questions.", "I have four questions."},
        {"Maybe two items. I mean, three items.", "Maybe three items."},
        {"We need three, sorry, four chairs.", "We need four chairs."},
        {"Buy 3 apples, no, 4.", "Buy 4 apples."},
        {"1,200, sorry, 1,300 people", "1,300 people"},
        {"twenty one, sorry, twenty two guests", "twenty two guests"},
        {"three, sorry, three chairs", "three chairs"},
    });
}

TEST(UnitCorrections, LeaveWhatIsNoCorrectionAlone)
{
    expectUnchanged({
        "Maybe two items, sorry, three items",
        "three files, sorry, four options",
        "We need three, sorry, four chairs are enough",
        "Buy 3 apples, no, 4 pears",
        "I scored 7 out of 10 points, no, 9",
        "three, sorry, a dozen eggs",
    });
}

TEST(LabeledNumberCorrection, Resolves)
{
    // A label said once serves both numbers, so "gate 12, sorry, 14" keeps "gate" and swaps only
    // the number.
    expectResolutions({
        {"Meet me at gate 12, sorry, gate 14.", "Meet me at gate 14."},
        {"Meet me at gate 12, sorry, 14.", "Meet me at gate 14."},
        {"Room 4, no wait, room 5", "Room 5"},
        {"Page twelve. No wait, thirteen.", "Page thirteen."},
        {"Maybe table 6. No wait, table 7.", "Maybe table 7."},
        {"Turn to page 30. No wait, 31.", "Turn to page 31."},
    });
    // Two different labels name two different things, so neither replaces the other. Without
    // commas "sorry" is not taken as a cue here, and "3B" is not the same kind of value as "3".
    expectUnchanged({
        "Call extension 210, sorry, room 212",
        "Maybe table 6, sorry, table 7",
        "Room 12, sorry, 14 is booked",
        "room 12 sorry 14",
        "floor 3, sorry, floor 3B",
    });
}

TEST(TypedValueCorrection, Resolves)
{
    // Both sides must be values of one kind, such as two days, two clock times or two versions.
    // Words that only introduce or praise the new value go with the cue: "how about", "instead",
    // "is better" and the article in "the Monday". The last case holds two corrections in a row,
    // and the middle day must vanish as well.
    expectResolutions({
        {"Meet me Monday, sorry, Tuesday.", "Meet me Tuesday."},
        {"Meet at 5:30, no wait, 6:15.", "Meet at 6:15."},
        {"The call is at 3pm, sorry, at 4pm.", "The call is at 4pm."},
        {"Meet at 5, sorry, 5:30", "Meet at 5:30"},
        {"Meet at 5. Actually, how about 6?", "Meet at 6."},
        {"Let's meet at 5. No wait, 6 is better.", "Let's meet at 6."},
        {"Let's leave now, sorry, tomorrow.", "Let's leave tomorrow."},
        {"Call me tomorrow, sorry, tomorrow morning", "Call me tomorrow morning"},
        {"See you Friday, sorry, the Monday.", "See you Monday."},
        {"Call at 5pm, sorry, 6pm tomorrow.", "Call at 6pm tomorrow."},
        {"Use version 2.1, sorry, version 2.2", "Use version 2.2"},
        {"It's on the 3rd, sorry, the 4th.", "It's on the 4th."},
        {"It is on 3rd March, sorry, 4th March", "It is on 4th March"},
        {"I live at 12 Baker, sorry, 12 Elm", "I live at 12 Elm"},
        {"Take seat 12B, sorry, 14C", "Take seat 14C"},
        {"I need twenty, sorry, thirty.", "I need thirty."},
        {"Meet Monday, sorry, Tuesday instead.", "Meet Tuesday."},
        {"Meet Monday, sorry, Tuesday, no wait, Wednesday.", "Meet Wednesday."},
    });
}

TEST(TypedValueCorrection, LeavesWhatIsNoCorrectionAlone)
{
    // These are near misses of the cases above. "3pm" against a bare "4" and "at" against "by" do
    // not line up, and a change of month is more than a change of day number. Questions and
    // negated sentences stay as well, since the second value there may be an offer or an
    // alternative.
    expectUnchanged({
        "The call is at 3pm, sorry, at 4.",
        "Meet at 5pm, sorry, by 6pm",
        "Can we meet at 5? Actually, how about 6?",
        "Can we meet at 5, or I mean, 6?",
        "Let's meet at 5, sorry, 6 is better.",
        "We can't meet at 5. No wait, 6 is better",
        "I don't want it now, sorry, tomorrow",
        "It starts now, sorry, tomorrow",
        "See you Monday, sorry, in the morning",
        "See you Friday, sorry, the Monday after lunch",
        "It is on 3rd March, sorry, 4th April",
        "I scored seven out of ten, sorry, nine",
        "He said Monday, sorry, Tuesday",
    });
}

// The word-form cases above as a recogniser that writes numbers gives them: times, counts of
// ten and above and numbers with a unit in digits; one to nine in running prose stay words.
TEST(TypedValueCorrection, ResolvesTheWrittenDigitForms)
{
    // A correction may replace only the last part of a longer time: with "Tuesday the 17th, no
    // wait, the 18th" the clock time and the weekday stay. With a day and an hour on both sides
    // the whole pair is replaced.
    expectResolutions({
        {"I have 3 questions, sorry, 4 questions.", "I have 4 questions."},
        {"We need three, sorry, four chairs.", "We need four chairs."},
        {"21, sorry, 22 guests", "22 guests"},
        {"Page 12. No wait, 13.", "Page 13."},
        {"I need 20, sorry, 30.", "I need 30."},
        {"I have 10 questions, sorry, 12 questions.", "I have 12 questions."},
        {"Tuesday at 3, no wait, Wednesday at 4.", "Wednesday at 4."},
        {"Meet at 3, no, 4.", "Meet at 4."},
        {"Meet at 3:30, no, 4:30", "Meet at 4:30"},
        {"Call me at 9 a.m., no wait, 10 a.m.", "Call me at 10 a.m."},
        {"Meet at 7 o'clock, no wait, 8 o'clock.", "Meet at 8 o'clock."},
        {"Let's meet at 3:30 on Tuesday the 17th, no wait, the 18th.", "Let's meet at 3:30 on Tuesday the 18th."},
    });
    // Writing the numbers as digits must not weaken the guards: the ratio and the following verb
    // still block the edit.
    expectUnchanged({
        "I scored 7 out of 10, sorry, 9",
        "Perhaps 21, sorry, 22 guests are",
        "We need 3, sorry, 4 chairs are enough",
    });
}

// Said without a pause, a bare "no" (or "no wait") between two hours after a time preposition
// is a correction; anywhere else it stays.
TEST(TypedValueCorrection, BareNoBetweenHours)
{
    FormatEdits edits;
    // Checking the identifier shows that the typed-value rule does this, although the sentence has
    // no comma at all.
    EXPECT_EQ(resolved("Meet at 3 no 4.", true, &edits), "Meet at 4.");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].rule, u"explicit-typed-correction");
    expectResolutions({
        {"meet at 3 no 4", "meet at 4"},
        {"The call is at 9 no wait 10 tomorrow.", "The call is at 10 tomorrow."},
        {"Meet me at 5:30 no wait 6:15.", "Meet me at 6:15."},
        {"Let's meet at 3 no 4?", "Let's meet at 4?"},
    });
    // Without pauses the "no" may belong to what follows, as in "no one came" or "no 4 pears". A
    // label, "to" in place of "at", a choice with "or" and a leading "Maybe" also block it, and a
    // bare "sorry" is not enough.
    expectUnchanged({
        "We arrive at 10 no one came",
        "At 3 no 4 pears",
        "Room 3 no 4",
        "Is it at 3 no 4 or 5",
        "Maybe at 3 no 4",
        "I counted to 3 no 4 people",
        "Meet at 3 sorry 4",
    });
}

TEST(NameCorrection, Resolves)
{
    // The preposition is part of both the old and the new side of the edit, so the match begins at
    // "to" and not at the name.
    FormatEdits edits;
    EXPECT_EQ(resolved("Send it to Anna, sorry, Maria.", true, &edits), "Send it to Maria.");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].rule, u"explicit-name-correction");
    EXPECT_EQ(edits[0].before, u"to Anna, sorry, Maria");
    EXPECT_EQ(edits[0].after, u"to Maria");

    expectResolutions({
        {"My name is Jon, sorry, John.", "My name is John."},
        {"Meet Dr. Smith, no wait, Dr. Jones.", "Meet Dr. Jones."},
        {"Anna, sorry, Maria, please call me.", "Maria, please call me."},
        {"Email Anna, sorry, I mean Maria", "Email Maria"},
        {"Send it to Anna, sorry, Maria Lopez Garcia", "Send it to Maria Lopez Garcia"},
    });
}

TEST(NameCorrection, LeavesWhatIsNoCorrectionAlone)
{
    // The word after the cue must be a different name that stands alone. A possessive, a verb
    // after it, the pronoun "I", the same name again or its lower-case form all leave the sentence
    // as it was.
    expectUnchanged({
        "The label is Anna, sorry, Maria",
        "He said to Anna, sorry, Maria",
        "Call Anna, sorry, Maria's phone",
        "Tell Anna, sorry, anna",
        "Tell Anna, sorry, Anna",
        "Maybe, sorry, Friday works",
        "Email Anna, sorry, I will do it",
        "Ask Anna, sorry, Maria is coming",
        "Should I invite Anna, or maybe Maria?",
        "Invite Anna, or wait, Maria?",
        // A verb after the comma reads as a clause about the new name, so the phrase guard holds.
        "Anna, sorry, Maria, can you call me?",
    });
}

TEST(SpokenCorrections, ANoThatAnswersIsNoCorrection)
{
    // "No" after a question answers it, even where a count or a place on each side would otherwise
    // look like an old and a new value.
    expectUnchanged({
        "Do you want 2 cups? No, 2 is plenty.",
        "Is it in the kitchen? No, it is on the table.",
        "Did you say Monday? No.",
        "No, I can't make it on Monday.",
    });
}

TEST(SpokenCorrections, TalkingAboutWordsChangesNothing)
{
    // Each correction here would resolve in a plain sentence. The words before it, such as "The
    // word is" or "told me", make it reported or quoted speech, which must stay word for word.
    expectUnchanged({
        "The word is Monday, no wait, Tuesday.",
        "Type the phrase in the kitchen, no wait, on the table",
        "The label says 20 dollars, no wait, 25 dollars",
        "She told me 3 apples, no, 4.",
    });
}

} // namespace
} // namespace sayloft
