/*
 * Checks the date converters and the small parsers beneath them. Four wrappers each walk one
 * converter over a text, so a table shows that converter without the others. Three of them pass
 * the last token written as the previous word, since month, ordinal and birth forms depend on what
 * stands before them; the ISO form reads just its own tokens. Direct calls fix what the joined
 * text hides: how many tokens a match holds and how many it consumes. The helper tests cover
 * number reading, suffixes, dashes and capitals.
 */
#include "rules/literals/SpokenDates.h"

#include "SpokenLiteralTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using namespace DeterministicFormat;
using literaltest::LiteralCase;

std::string isoDate(std::string_view input)
{
    return literaltest::walked([](const Tokens& t, std::size_t at, const Tokens&) { return convertSpokenISODate(t, at); }, input);
}

std::string monthOrdinal(std::string_view input)
{
    return literaltest::walked(
        [](const Tokens& t, std::size_t at, const Tokens& out) {
            // Null marks the start of the text. The previous word comes from the output, so it
            // would be the rewritten form if an earlier match had changed it.
            return convertMonthOrdinal(t, at, out.empty() ? nullptr : &out.back());
        },
        input);
}

std::string ordinalOfMonth(std::string_view input)
{
    return literaltest::walked(
        [](const Tokens& t, std::size_t at, const Tokens& out) {
            // The previous word is what stops "first of june" from being read after "twenty",
            // where the day would come out as 1 and not 21.
            return convertOrdinalOfMonth(t, at, out.empty() ? nullptr : &out.back());
        },
        input);
}

std::string birthDate(std::string_view input)
{
    return literaltest::walked(
        [](const Tokens& t, std::size_t at, const Tokens& out) {
            // The converter starts at the digit group, so "born" reaches it through the previous
            // token; "0514 1990" alone stays as it is.
            return convertBirthDate(t, at, out.empty() ? nullptr : &out.back());
        },
        input);
}

TEST(SpokenISODate, YearWithSpokenDashes)
{
    // Month and day are padded to two digits, so 5 becomes 05. Years 1899 and 2101 are refused
    // while 1900 is accepted, and months must be 1 to 12. "twenty one" as the day refuses the
    // whole date, as stopping at 20 would leave a stray "one"; "twenty and" is fine because "and"
    // cannot continue the day. A comma after the year also ends the attempt.
    const LiteralCase cases[] = {
        {"2024 dash 5 dash 10", "2024-05-10"},
        {"2024 – oh five – ten,", "2024-05-10,"},
        {"due on 2024 dash 5 dash 10 please", "due on 2024-05-10 please"},
        {"(2024 -- 5 — 10) ok", "(2024-05-10) ok"},
        {"2024 − twelve − thirty-first", "2024-12-31"},
        {"2024 dash 3 dash twenty-first", "2024-03-21"},
        {"2024 dash 2 dash 31", "2024-02-31"}, // any day 1 to 31 with any month
        {"1900 dash o 1 dash 1", "1900-01-01"},
        // Not dates.
        {"2024, dash 5 dash 10", nullptr},
        {"1899 dash 1 dash 1", nullptr},
        {"2101 dash 1 dash 1", nullptr},
        {"2024 dash 13 dash 1", nullptr},
        {"2024 dash 0 dash 1", nullptr},
        {"2024 dash twenty-first dash 3", nullptr},
        {"2024 dash 5 dash 32", nullptr},
        {"2024 dash 3 dash twenty first", nullptr},
        {"2024 dash 3 dash twenty one", nullptr},
        {"2024 dash 3 dash twenty and", "2024-03-20 and"},
        {"2024 dash 5 dash oh", nullptr},
        {"2024 dash 5 dash", nullptr},
        {"2024 dash 5 10 ok", nullptr},
        {"99999999999999999999 dash 5 dash 10", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isoDate(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(SpokenISODate, ReplacementIsOneToken)
{
    auto match = convertSpokenISODate(literaltest::tokensOf("2024 dash oh five dash 10."), 0);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->tokens, Tokens{u"2024-05-10."});
    // Six tokens, because "oh five" takes two for the month: 2024, dash, oh, five, dash, 10. The
    // full stop of the last token stays on the date.
    EXPECT_EQ(match->consumed, 6u);
}

TEST(MonthOrdinal, MonthAndOrdinalWord)
{
    // Casing is normalised while brackets and closing marks stay in place. The word before the
    // month decides the doubtful ones: "due" and "by" let "may" through, while "we", "to", "will"
    // and "we'll" block "march". The contraction is tried with a straight and a curly apostrophe.
    const LiteralCase cases[] = {
        {"january fifth", "January 5th"},
        {"(JANUARY fifth,", "(January 5th,"},
        {"on december thirty-first.", "on December 31st."},
        {"january twenty-first", "January 21st"},
        {"due may fifth", "due May 5th"},
        {"by May second", "by May 2nd"},
        {"on march first", "on March 1st"},
        // "may" is mostly a verb: it needs a date cue before it.
        {"may fifth", nullptr},
        {"you may first", nullptr},
        // "march" is mostly the month: only a subject, "to" or a modal right before makes it a verb.
        {"march third", "March 3rd"},
        {"is march third", "is March 3rd"},
        {"the deadline is march third", "the deadline is March 3rd"},
        {"we march first thing", nullptr},
        {"they march second", nullptr},
        {"to march first", nullptr},
        {"we will march first", nullptr},
        {"we must march first", nullptr},
        {"we can march first", nullptr},
        {"we'll march first", nullptr},
        {"we\u2019ll march first", nullptr},
        // A day in digits with its suffix, as a recogniser that writes numbers gives it; the
        // suffix follows the number. A bare number is left alone.
        {"january 5th", "January 5th"},
        {"due may 21st.", "due May 21st."},
        {"the deadline is march 3rd", "the deadline is March 3rd"},
        {"may 5th", nullptr},
        {"we march 1st", nullptr},
        {"june 22th", "June 22nd"},
        {"june 32nd", nullptr},
        {"january 5", nullptr},
        // Ordinals from 21 on are hyphenated only.
        {"january twenty first", nullptr},
        {"january", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(monthOrdinal(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(MonthOrdinal, ReplacementKeepsItsSpaceInOneToken)
{
    // Null as the previous word means the text starts here. January needs no cue, so it still
    // converts.
    auto match = convertMonthOrdinal(literaltest::tokensOf("january fifth"), 0, nullptr);
    ASSERT_TRUE(match);
    // Two tokens become one that contains a space. Joined text would look the same with two
    // tokens, so this is checked on the match itself.
    EXPECT_EQ(match->tokens, Tokens{u"January 5th"});
    EXPECT_EQ(match->consumed, 2u);
}

TEST(MonthOrdinal, BreakTokenIsNoCue)
{
    // The break token is passed as the previous word, as happens when "may" opens a new line.
    const Tokens tokens{u"may", u"fifth"};
    EXPECT_FALSE(convertMonthOrdinal(tokens, 0, &lineBreakToken));
    // Nor does it make "march" a verb: a line may open on the month.
    const std::u16string we = u"we";
    EXPECT_FALSE(convertMonthOrdinal(Tokens{u"march", u"first"}, 0, &we));
    // The same words that "we" blocked are accepted after a break, which shows that the previous
    // token alone made the difference.
    EXPECT_TRUE(convertMonthOrdinal(Tokens{u"march", u"first"}, 0, &lineBreakToken));
}

TEST(OrdinalOfMonth, DayOfMonth)
{
    // A leading "the" is dropped and its bracket moves to the month: "(the third of OCTOBER)"
    // gives "(October 3rd)". The article is optional, as "5th of March" shows, but a day in digits
    // needs its suffix, so "the 5 of may" is left alone.
    const LiteralCase cases[] = {
        {"the fifth of may", "May 5th"},
        {"the 21st of june.", "June 21st."},
        {"5th of March,", "March 5th,"},
        {"(the third of OCTOBER)", "(October 3rd)"},
        {"on the twenty-second of july we", "on July 22nd we"},
        // A day spoken as two words is not read, nor is its second word on its own.
        {"the twenty first of june", nullptr},
        {"twenty first of june", nullptr},
        {"thirty first of may", nullptr},
        {"the 5 of may", nullptr},
        {"the 32nd of may", nullptr},
        {"the fifth in may", nullptr},
        {"the fifth of", nullptr},
        {"fifth of", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ordinalOfMonth(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(BirthDate, MonthDayGroupAndYearAfterBorn)
{
    // The group is split as month then day: 0514 gives 05 and 14. 1405 fails on month 14 and 0532
    // on day 32. The group must have four digits, so 514 is not padded, and the year 90 is not
    // expanded to a century.
    const LiteralCase cases[] = {
        {"born 0514 1990", "born 05/14/1990"},
        {"I was born 1231 2001.", "I was born 12/31/2001."},
        {"born (0514 1990)", "born (05/14/1990)"},
        {"born 1405 1990", nullptr},
        {"born 0532 1990", nullptr},
        {"born 0514 90", nullptr},
        {"born 0514 1899", nullptr},
        {"born 514 1990", nullptr},
        {"0514 1990", nullptr},
        {"born 0514", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(birthDate(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(DateHelpers, OrdinalString)
{
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3. 111 and 112 show that the last two
    // digits decide, while 101 goes by its last digit.
    const std::pair<int, const char16_t*> cases[] = {
        {1, u"1st"}, {2, u"2nd"}, {3, u"3rd"}, {4, u"4th"}, {11, u"11th"}, {12, u"12th"},
        {13, u"13th"}, {21, u"21st"}, {22, u"22nd"}, {23, u"23rd"}, {30, u"30th"},
        {101, u"101st"}, {111, u"111th"}, {112, u"112th"},
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(ordinalString(n), expected) << n;
}

TEST(DateHelpers, SuffixedOrdinal)
{
    EXPECT_EQ(parseSuffixedOrdinal(u"5th"), 5);
    EXPECT_EQ(parseSuffixedOrdinal(u"21ST"), 21);
    EXPECT_EQ(parseSuffixedOrdinal(u"5st"), 5); // any suffix with any number
    EXPECT_EQ(parseSuffixedOrdinal(u"31st"), 31);
    EXPECT_FALSE(parseSuffixedOrdinal(u"32nd"));
    EXPECT_FALSE(parseSuffixedOrdinal(u"0th"));
    EXPECT_FALSE(parseSuffixedOrdinal(u"th"));
    EXPECT_FALSE(parseSuffixedOrdinal(u"fifth"));
    // More digits than an integer can hold must give nothing, not a wrapped day number.
    EXPECT_FALSE(parseSuffixedOrdinal(u"99999999999999999999th"));
}

TEST(DateHelpers, DateNumberAdvancesPastWhatItRead)
{
    // The index is passed by reference and each read starts where the last one stopped, so these
    // calls depend on their order. "oh five" moves it by two and the other numbers by one, which
    // puts it on "banana" after six tokens.
    const Tokens tokens = literaltest::tokensOf("oh five twelfth thirty 7 oh banana");
    std::size_t index = 0;
    EXPECT_EQ(parseDateNumber(tokens, index), 5);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(parseDateNumber(tokens, index), 12);
    EXPECT_EQ(parseDateNumber(tokens, index), 30);
    EXPECT_EQ(parseDateNumber(tokens, index), 7);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(parseDateNumber(tokens, index), 0); // a lone "oh" is 0
    EXPECT_EQ(index, 6u);
    EXPECT_FALSE(parseDateNumber(tokens, index));
    EXPECT_EQ(index, 6u); // a failed read leaves the index alone
    // An index at the end of the list must give nothing and must not read past it.
    index = tokens.size();
    EXPECT_FALSE(parseDateNumber(tokens, index));
}

TEST(DateHelpers, SpokenDash)
{
    // The last three are the en dash, the em dash and the minus sign. Case and a trailing comma do
    // not matter for the word, and a run of hyphens counts as one dash.
    for (const char16_t* dash : {u"dash", u"Dash,", u"-", u"--", u"\u2013", u"\u2014", u"\u2212"})
        EXPECT_TRUE(isSpokenDash(dash)) << text::toUtf8(dash);
    // A hyphen with a letter attached is part of a word, and the word "minus" is refused although
    // the minus sign is accepted.
    for (const char16_t* other : {u"", u"-a", u"dashes", u"_", u"minus"})
        EXPECT_FALSE(isSpokenDash(other)) << text::toUtf8(other);
}

TEST(DateHelpers, CapitalizedWord)
{
    // The rest of the word is lowered as well as the first letter raised. Empty input must not
    // touch a first character.
    EXPECT_EQ(capitalizedWord(u"jANUARY"), u"January");
    EXPECT_EQ(capitalizedWord(u""), u"");
}

} // namespace
} // namespace sayloft
