/*
 * Checks the pass that writes spoken and compact clock times as digits with a colon. It runs over
 * whole token lists, because the decision depends on the sentence around the time: a preposition
 * before it, am or pm after it, a named day, or words that point to a setting. Sentence ends and
 * break tokens limit how far it looks. The last tests call the two shape readers directly, which
 * judge the digits or words without that context.
 */
#include "rules/literals/SpokenTimes.h"

#include "SpokenLiteralTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using literaltest::LiteralCase;
using DeterministicFormat::lineBreakToken;
using DeterministicFormat::paragraphBreakToken;

std::string times(std::string_view input)
{
    // The whole pass is called here instead of a walk with one converter, since it has to see the
    // tokens on both sides.
    return literaltest::shown(formatSpokenTimes(literaltest::tokensOf(input)));
}

TEST(SpokenTimes, SpokenWordsAfterATimePreposition)
{
    // "seven oh five" gives 7:05 and "twelve fifty nine" gives 12:59. The hour must be 1 to 12, so
    // "thirteen thirty" fails, and sixty is no minute. A mark inside the phrase, as in "at. five"
    // or "five, thirty", stops the match, while one after the last word is kept.
    const LiteralCase cases[] = {
        {"meet at five thirty", "meet at 5:30"},
        {"by ten fifteen.", "by 10:15."},
        {"around seven oh five", "around 7:05"},
        {"until twelve fifty nine", "until 12:59"},
        {"at five forty-five,", "at 5:45,"},
        {"leave after eleven o two", "leave after 11:02"},
        {"Before Nine Twenty tomorrow", "Before 9:20 tomorrow"},
        // What the rule decides: "around" is a time preposition, "people" no measure.
        {"around five fifty people", "around 5:50 people"},
        // No preposition and no meridiem; a lone hour word is not a time.
        {"five thirty works", nullptr},
        {"meet at five", nullptr},
        {"at five", nullptr},
        {"twenty five sixty", nullptr},
        {"at twenty five sixty", nullptr},
        {"at thirteen thirty", nullptr},
        {"at. five thirty", nullptr},
        {"at (five thirty", nullptr},
        {"at five, thirty", nullptr},
        {"at five (thirty", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(times(c.input), literaltest::expectedOf(c)) << c.input;
}

// Times a recogniser that writes numbers already gave in digits pass through as written; only
// the compact forms are still finished.
TEST(SpokenTimes, WrittenTimesStayAsWritten)
{
    // In the last two cases, pm is what allows the change: 530 is split into 5 and 30, and the dot
    // in 5.30 becomes a colon.
    const LiteralCase cases[] = {
        {"meet at 5:30", nullptr},
        {"by 10:15.", nullptr},
        {"at 5:45, please", nullptr},
        {"call me after 9 a.m.", nullptr},
        {"at 3:30 pm works", nullptr},
        {"at 7 o'clock", nullptr},
        {"Friday, August 21st at 10:45.", nullptr},
        {"at 3 no 4", nullptr},
        {"meet at 530 pm", "meet at 5:30 pm"},
        {"at 5.30 pm", "at 5:30 pm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(times(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(SpokenTimes, Meridiem)
{
    // A meridiem does the job of the preposition, so "three thirty pm" converts on its own. Its
    // spelling is kept, with capitals and dots. "room" and "flight" make the figure a label, a
    // full stop before "pm" separates the two, and 1260 and 0000 fail on minute and hour.
    const LiteralCase cases[] = {
        {"five thirty pm works", "5:30 pm works"},
        {"three thirty pm", "3:30 pm"},
        {"three thirty PM.", "3:30 PM."},
        {"at 5.30 pm", "at 5:30 pm"},
        {"meet at 530 a.m.", "meet at 5:30 a.m."},
        {"ten fifteen a.m", "10:15 a.m"},
        // Not after a numbered noun, not across a sentence end.
        {"room five thirty pm", nullptr},
        {"flight 530 pm", nullptr},
        {"five thirty. pm", nullptr},
        {"at 1260 pm", nullptr},
        {"at 0000 pm", nullptr},
        {"at 5:30 pm", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(times(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(SpokenTimes, SettingsAndMeasuresAreNotTimes)
{
    // "attack", "release" and "compressor" turn the number into a setting, even from earlier in
    // the sentence. The full stop after "compressor" ends that effect, so the next sentence
    // converts. "percent" and "ms" work from the other side, as the word right after the number.
    const LiteralCase cases[] = {
        {"set the attack at five thirty", nullptr},
        {"the release is at five thirty", nullptr},
        {"set the compressor and keep it at five thirty", nullptr},
        {"at five thirty percent", nullptr},
        {"by ten fifteen ms", nullptr},
        // The setting test needs an audio word in the same sentence.
        {"the compressor. Keep it at five thirty", "the compressor. Keep it at 5:30"},
        {"keep it at five thirty", "keep it at 5:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(times(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(SpokenTimes, CompactDigitsNeedAnAppointmentOnANamedDay)
{
    // Bare digits could be any quantity, so several signs must agree: an event word such as
    // "meet", "call" or "lunch", a day in the same sentence, and a suitable word or nothing after
    // the figure. The day may come before or after. 0930 is written as 9:30, without its zero. The
    // dotted form does not pass here although it does with pm.
    const LiteralCase cases[] = {
        {"meet at 530 on Monday", "meet at 5:30 on Monday"},
        {"call me at 230 tomorrow", "call me at 2:30 tomorrow"},
        {"meet at 530 on March 3rd", "meet at 5:30 on March 3rd"},
        {"On Friday we meet at 1045.", "On Friday we meet at 10:45."},
        {"lunch at 1230 today, ok", "lunch at 12:30 today, ok"},
        {"Tomorrow I need to see you at 0930", "Tomorrow I need to see you at 9:30"},
        {"Tomorrow I need you at 0930", nullptr}, // no event word anywhere
        {"the session at 130 tomorrow", nullptr}, // hour 1 and a music word
        {"meet at 530 on March 3", nullptr},      // no date word
        {"at 530", nullptr},
        {"meet at 530", nullptr},
        {"meet at 530 people tomorrow", nullptr},  // the next word is no time follower
        {"we arrived at 530 on Monday", nullptr},  // "arrived" is no event word
        {"meet at (530 on Monday", nullptr},
        {"meet at 530) on Monday", nullptr},
        {"meet at 5.30 on Monday", nullptr},
        {"Monday. meet at 530", nullptr},        // the day is in another sentence
        {"meet at 99999999999999999999 on Monday", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(times(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(SpokenTimes, BreakTokensEndTheSentence)
{
    Tokens tokens = literaltest::tokensOf("Monday x meet at 530");
    // Without this break, Monday would share the sentence with "meet at 530" and the figure could
    // become a time.
    tokens[1] = lineBreakToken;
    EXPECT_EQ(formatSpokenTimes(tokens), tokens);

    Tokens across = literaltest::tokensOf("meet at 530 x Monday");
    // The same limit in the other direction: a day after the paragraph break does not count.
    across[3] = paragraphBreakToken;
    EXPECT_EQ(formatSpokenTimes(across), across);
}

TEST(SpokenTimes, ShortListsPassThrough)
{
    EXPECT_EQ(formatSpokenTimes({}), Tokens{});
    // A single token has no neighbour to support it, so it is returned as it came.
    EXPECT_EQ(formatSpokenTimes({u"530"}), Tokens{u"530"});
}

TEST(SpokenTimes, CompactTime)
{
    // The last two digits are the minutes and the rest is the hour: 1045 gives 10 and 45, 530
    // gives 5 and 30. Surrounding punctuation is ignored.
    EXPECT_EQ(parseCompactTime(u"530"), (ClockTime{5, 30}));
    EXPECT_EQ(parseCompactTime(u"1045"), (ClockTime{10, 45}));
    EXPECT_EQ(parseCompactTime(u"0930,"), (ClockTime{9, 30}));
    EXPECT_EQ(parseCompactTime(u"5.30"), (ClockTime{5, 30}));
    EXPECT_EQ(parseCompactTime(u"(12.05)"), (ClockTime{12, 5}));
    // The dotted form needs two minute digits, so 5.3 is not taken as 5:30 or 5:03. 13.30 and 0030
    // fail on the hour, 60 and 1260 on hour or minute, and the long number must not overflow into
    // a valid hour.
    for (const char16_t* other : {u"5:30", u"13.30", u"5.3", u"5.300", u".30", u"5.30.1", u"12345", u"60", u"1260",
             u"0030", u"5.-3", u"abc", u"99999999999.30"})
        EXPECT_FALSE(parseCompactTime(other)) << text::toUtf8(other);
}

TEST(SpokenTimes, ShapesOfASpokenTime)
{
    using Kind = SpokenTimeMatch::Kind;
    // One list holds four times in a row, and each start index below is the hour word of one of
    // them.
    const Tokens tokens = literaltest::tokensOf("seven oh five five forty-five six forty two nine fifteen");
    // The fields are hour, minute, tokens used and kind; "seven oh five" uses three tokens.
    EXPECT_EQ(matchSpokenTime(tokens, 0), (SpokenTimeMatch{7, 5, 3, Kind::spokenWords}));
    EXPECT_EQ(matchSpokenTime(tokens, 3), (SpokenTimeMatch{5, 45, 2, Kind::spokenWords}));
    EXPECT_EQ(matchSpokenTime(tokens, 5), (SpokenTimeMatch{6, 42, 3, Kind::spokenWords}));
    EXPECT_EQ(matchSpokenTime(tokens, 8), (SpokenTimeMatch{9, 15, 2, Kind::spokenWords}));
    // Fifteen cannot be an hour, so a start in the middle of "nine fifteen" finds nothing.
    EXPECT_FALSE(matchSpokenTime(tokens, 9));
    // The shape is accepted here without any context; formatSpokenTimes leaves a lone 530
    // unchanged.
    EXPECT_EQ(matchSpokenTime(literaltest::tokensOf("530"), 0), (SpokenTimeMatch{5, 30, 1, Kind::compactDigits}));
    // "forty" with no digit after it is a minute word.
    EXPECT_EQ(matchSpokenTime(literaltest::tokensOf("six forty"), 0), (SpokenTimeMatch{6, 40, 2, Kind::spokenWords}));
    EXPECT_EQ(matchSpokenTime(literaltest::tokensOf("six forty,"), 0), (SpokenTimeMatch{6, 40, 2, Kind::spokenWords}));
    // The comma closes the minute, so "two" is not added: the result is 6:40 from two tokens, not
    // 6:42 from three.
    EXPECT_EQ(matchSpokenTime(literaltest::tokensOf("six forty, two"), 0), (SpokenTimeMatch{6, 40, 2, Kind::spokenWords}));
}

} // namespace
} // namespace sayloft
