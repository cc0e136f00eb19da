/*
 * Checks the complete tidy level, tidyLevel, and the pass inside it, tidy, which has a further
 * flag for sentence repair. Most tests are tables of raw and expected text run through small UTF-8
 * wrappers. Others compare a function that reads only the end of its input with the same answer
 * worked out from the whole input, or check that quoted text and addresses survive. The level
 * returns the raw transcript when the pass would change a quoted literal, so the two entry points
 * can differ on the same input.
 */
#include "format/tidy/TidyLevel.h"
#include "format/tidy/TidyPass.h"
#include "rules/punctuation/SpokenPunctuation.h"
#include "text/DictationTextSafety.h"
#include "text/RegexMatch.h"
#include "text/TokenTests.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

// Both flags default to true, so a row of two strings means text that starts a line and gets a
// capital. The fields are filled by position, so their order matters to the tables below.
struct Case {
    std::string raw;
    std::string expected;
    bool capitalizeFirst = true;
    bool atLineStart = true;
};

// Converts to UTF-16 and back, so that the tables can hold plain strings and a failure prints
// readable text.
std::string tidyLevelOf(const Case& c)
{
    return text::toUtf8(tidyLevel(text::fromUtf8(c.raw), c.capitalizeFirst, c.atLineStart));
}

// Calls the pass without the level's gate, so a recased quotation shows up here where tidyLevelOf
// would give the raw text.
std::string tidyOf(const std::string& raw, bool capitalizeFirst = true, bool atLineStart = true, bool repair = true)
{
    return text::toUtf8(tidy(text::fromUtf8(raw), capitalizeFirst, atLineStart, repair));
}

void expectAll(const std::vector<Case>& cases)
{
    // The flags are printed because the same raw text, such as "hello world", appears with
    // different flags and different answers.
    for (const Case& c : cases)
        EXPECT_EQ(tidyLevelOf(c), c.expected) << "raw: \"" << c.raw << "\" capitalizeFirst=" << c.capitalizeFirst
                                              << " atLineStart=" << c.atLineStart;
}

// Every protected literal of the raw text is in the result, in order, exactly as spoken.
void expectProtectedLiteralsKept(const std::u16string& raw, const std::u16string& result)
{
    // The search position moves past each literal found, so the order is checked too, and a
    // literal spoken twice must appear twice.
    std::size_t from = 0;
    for (std::u16string literal : DictationTextSafety::protectedSubstrings(raw)) {
        // A web address may lose the sentence punctuation it ended with.
        if (literal.find_first_of(u"`\"'\u201C\u2018") != 0)
            while (!literal.empty() && std::u16string_view(u".,!?;:").find(literal.back()) != std::u16string_view::npos)
                literal.pop_back();
        const std::size_t at = result.find(literal, from);
        // A failed ASSERT leaves this helper at once, so the sum below is never worked out from
        // npos.
        ASSERT_NE(at, std::u16string::npos) << "literal \"" << text::toUtf8(literal) << "\" lost from \""
                                            << text::toUtf8(raw) << "\" in \"" << text::toUtf8(result) << "\"";
        from = at + literal.size();
    }
}

TEST(TidyLevel, WorkedExamples)
{
    // The two "hello world" rows separate the flags: without atLineStart the closing period is
    // left off, without capitalizeFirst the capital is. A period is also withheld after a comma, a
    // dangling "and" or "the", a zip code or a name under a sign-off. "example.com." loses its
    // full stop only when the address is the whole text.
    expectAll({
        {"   \n  ", "   \n  "},
        {"example.com.", "example.com"},
        {"I visited example.com.", "I visited example.com."},
        {"I visited example.com", "I visited example.com"},
        {"um", "um"},
        {"um hello", "hello"},
        {"I was, um, going to say", "I was going to say."},
        {"That's it. Um. So we left", "That's it. So we left."},
        {"we we went", "We went."},
        {"The, the dog", "The dog."},
        {"I saw it. It was fine", "I saw it. It was fine."},
        {"turn it on on Monday", "Turn it on on Monday."},
        {"first line\nsecond line", "First line\nSecond line."},
        {"first line\r\nsecond line", "First line\nSecond line."},
        {"one\n\n\n\ntwo", "One\n\nTwo."},
        {"hello world", "Hello world", true, false},
        {"hello world", "hello world.", false, true},
        {"is it ready?", "Is it ready?"},
        {"first, second,", "First, second,"},
        {"the cat and", "The cat and"},
        {"look at the", "Look at the"},
        {"my zip is 90210", "My zip is 90210"},
        {"the code is 12345-6789", "The code is 12345-6789"},
        {"He said \"yes\"", "He said \"yes\"."},
        {"i think i'm right", "I think I'm right."},
        {"call Dr. smith now", "Call Dr. smith now."},
        {"\"Stop.\" he said", "\"Stop.\" he said."},
        {"\"Stop.\" and ran", "\"Stop.\" and ran."},
        {"\"Stop.\" the end", "\"Stop.\" The end."},
        {"She said \"Please come\" to us", "She said \"Please come\" to us."},
        {"can you please Send me the file", "Can you please send me the file."},
        {"Best regards\nJohn", "Best regards\nJohn"},
    });
}

// The raw texts are lower case with marks and breaks spoken as words, apart from a few rows that
// add written capitals or marks to show that they do not change the outcome.
TEST(TidyLevel, PocketSphinxTranscripts)
{
    // A correction replaces what it corrects, even across a spoken sentence end: "monday period no
    // wait tuesday" keeps only "tuesday". "five thirty" after "at" becomes 5:30, while "ten
    // minutes" stays in words. In "the grace period ends" the word is a noun and no mark is made.
    // "because" gets no closing period, but a written "because." keeps its own.
    expectAll({
        {"go forward ten meters", "Go forward ten meters."},
        {"hello world period how are you question mark", "Hello world. How are you?"},
        {"send the report to john comma then call me period", "Send the report to john, then call me."},
        {"um so uh we need to to finish the the draft by friday", "So we need to finish the draft by friday."},
        {"i think uh we should um go", "I think we should go."},
        {"meet me at five thirty on monday", "Meet me at 5:30 on monday."},
        {"dear team new paragraph the meeting is moved to three pm period new paragraph thanks",
            "Dear team\n\nThe meeting is moved to three pm.\n\nThanks."},
        {"first item new line second item", "First item\nSecond item."},
        {"set the timer for ten minutes period", "Set the timer for ten minutes."},
        {"i have twenty five apples and three oranges", "I have twenty five apples and three oranges."},
        {"my email is john at example dot com", "My email is john@example.com"},
        {"i need ten copies no wait twelve copies", "I need twelve copies."},
        {"the total is fifty dollars no wait sixty dollars", "The total is sixty dollars."},
        {"meet me monday period no wait tuesday", "Meet me tuesday."},
        {"he said i'm um tired. um. and then uh left", "He said I'm tired. And then left."},
        {"it was um. so we left", "It was. So we left."},
        {"we left early because", "We left early because"},
        {"we left early because.", "We left early because."},
        {"i wanted to say i mean", "I wanted to say I mean"},
        {"is it ready question mark question mark", "Is it ready?"},
        {"the grace period ends today", "The grace period ends today."},
        // After an article or determiner the break words are a noun, also as the recogniser writes them.
        {"we need a new paragraph about the budget", "We need a new paragraph about the budget."},
        {"We need a new paragraph about the budget.", "We need a new paragraph about the budget."},
        {"Every new line counts.", "Every new line counts."},
        {"We agreed on the budget. New paragraph the next steps are simple.",
            "We agreed on the budget.\n\nThe next steps are simple."},
        // After a word that ends a clause the spoken words are a break.
        {"step one new line step two", "Step one\nStep two."},
        {"Step one new line step two.", "Step one\nStep two."},
        {"option one new line option two new line option three", "Option one\nOption two\nOption three."},
        {"I like that. New paragraph thanks for the help.", "I like that.\n\nThanks for the help."},
        {"do this new line then that", "Do this\nThen that."},
        {"and then we left", "and then we left", false, false},
    });
}

// The transcripts above, and the lab's numbers, as a recogniser that writes numbers gives them:
// times, dates, amounts, counts of ten and above and numbers with a unit in digits. The literal,
// time, date and correction rules keep them or finish them as a writer would.
TEST(TidyLevel, TranscriptsWithWrittenNumbers)
{
    // Digits are regrouped only where the shape is clear: "902 10" after "zip code" is joined and
    // ten phone digits get hyphens, while "555 0142" stays. "a.m." already ends in a full stop and
    // gets no second one. In the last row the correction replaces day and time together, so
    // nothing of "Tuesday at 3" remains.
    expectAll({
        {"go forward 10 meters", "Go forward 10 meters."},
        {"meet me at 5:30 on monday", "Meet me at 5:30 on monday."},
        {"dear team new paragraph the meeting is moved to 3 pm period new paragraph thanks",
            "Dear team\n\nThe meeting is moved to 3 pm.\n\nThanks."},
        {"set the timer for 10 minutes period", "Set the timer for 10 minutes."},
        {"i have 25 apples and three oranges", "I have 25 apples and three oranges."},
        {"i need 10 copies no wait 12 copies", "I need 12 copies."},
        {"the total is 50 dollars no wait 60 dollars", "The total is 60 dollars."},
        {"we need 30 chairs for the event in March", "We need 30 chairs for the event in March."},
        {"The invoice total came to 1,240 dollars and 50 cents", "The invoice total came to 1,240 dollars and 50 cents."},
        {"the invoice total came to $1,240.50", "The invoice total came to $1,240.50."},
        {"Let's meet at 3:30 on Tuesday the 17th", "Let's meet at 3:30 on Tuesday the 17th."},
        {"My number is 555 0142, call me after 9 a.m.", "My number is 555 0142, call me after 9 a.m."},
        {"The new budget is 28,500 dollars for the next 6 months", "The new budget is 28,500 dollars for the next 6 months."},
        {"Schedule the follow-up for Friday, August 21st at 10:45", "Schedule the follow-up for Friday, August 21st at 10:45."},
        {"wake me at 7 o'clock", "Wake me at 7 o'clock."},
        {"it grew 15% in 2026", "It grew 15% in 2026."},
        {"the rate went up to 3.5", "The rate went up to 3.5."},
        {"the deadline is march 3rd", "The deadline is March 3rd."},
        {"it ships the 5th of may", "It ships May 5th."},
        {"send it to zip code 902 10", "Send it to zip code 90210"},
        {"call 415 555 0142 tomorrow", "Call 415-555-0142 tomorrow."},
        {"a few 100 people came", "A few hundred people came."},
        {"meet at 3 no 4", "Meet at 4."},
        {"meet at 3, no, 4", "Meet at 4."},
        {"Tuesday at 3, no wait, Wednesday at 4", "Wednesday at 4."},
    });
}

// The unfinished-ending rule takes back only the period the pass added.
TEST(TidyLevel, UnfinishedEnding)
{
    // The first argument is the raw transcript and the second the tidied text. The answer is true
    // when the raw text breaks off on an unfinished phrase and the period is in the tidied text
    // alone.
    EXPECT_TRUE(dropsAddedPeriodOfUnfinishedEnding(u"we left because", u"We left because."));
    // Case and trailing spaces in the raw text make no difference.
    EXPECT_TRUE(dropsAddedPeriodOfUnfinishedEnding(u"that was it NO WAIT  ", u"That was it NO WAIT."));
    EXPECT_TRUE(dropsAddedPeriodOfUnfinishedEnding(u"ask about", u"Ask about."));
    EXPECT_FALSE(dropsAddedPeriodOfUnfinishedEnding(u"we left because.", u"We left because."));
    // The tidied text has no period here, so there is nothing to take back.
    EXPECT_FALSE(dropsAddedPeriodOfUnfinishedEnding(u"we left because", u"We left because"));
    EXPECT_FALSE(dropsAddedPeriodOfUnfinishedEnding(u"we left", u"We left."));
    // "tomato" ends in the letters "to", but only a whole word counts as an unfinished ending.
    EXPECT_FALSE(dropsAddedPeriodOfUnfinishedEnding(u"the meaning of tomato", u"The meaning of tomato."));
    EXPECT_FALSE(dropsAddedPeriodOfUnfinishedEnding(u"", u""));

    // Only the end of the transcript is searched: the answer is still the whole pattern's.
    const std::u16string lead = u"we met after lunch and talked about the launch plans for the spring ";
    // Besides real endings the list holds near misses: phrases glued to other letters, accented
    // letters beside a word, doubled or unusual white space, and blank text.
    const std::u16string endings[] = {u"scratch that", u"SCRATCH THAT \t ", u"xscratch that", u"sandwith",
        u"with", u"I mean", u"i mean\n", u"no  wait", u"correction", u"a", u"\u00E0 the", u"the\u00E9", u"",
        u"   ", u"because.", u"an\u2003", u"to\v"};
    for (const std::u16string& ending : endings) {
        // Each ending is tried alone, after the long lead and after just the lead's last three
        // characters, "ng ", so it lies at different distances from the start of the text.
        for (const std::u16string& raw : {ending, lead + ending, lead.substr(lead.size() - 3) + ending}) {
            const bool whole = regex::hasMatch(unfinishedEndingPattern, raw)
                && !(text::trimmedWhitespaceView(raw).ends_with(u"."));
            // The tidied text is fixed at "Done.", which has its period, so the answer depends on
            // the raw text alone.
            EXPECT_EQ(dropsAddedPeriodOfUnfinishedEnding(raw, u"Done."), whole) << text::toUtf8(raw);
        }
    }
}

// The tidy pass's own answers where the chain after it matters or a flag is off.
TEST(TidyPass, FlagsAndEarlyExits)
{
    // Text made only of white space, fillers or break words comes back exactly as it was, spaces
    // included.
    EXPECT_EQ(tidyOf(""), "");
    EXPECT_EQ(tidyOf(" \t "), " \t ");
    EXPECT_EQ(tidyOf("uh um"), "uh um");
    EXPECT_EQ(tidyOf("new line new line"), "new line new line");
    EXPECT_EQ(tidyOf("  hello   there  "), "Hello there.");
    EXPECT_EQ(tidyOf("Hello World", false, false), "Hello World");
    EXPECT_EQ(tidyOf("a\n\nb\nc"), "A\n\nB\nC.");
    // The trailing break is dropped, and the period goes on the last word.
    EXPECT_EQ(tidyOf("ends with a break\n"), "Ends with a break.");
    // The quoted literal is recased by the pass; the gate of the level gives the raw text back.
    EXPECT_EQ(tidyOf("\"hello world\" \"foo bar\""), "\"Hello world\" \"foo bar\".");
    // Without sentence repair the recogniser's marks stay where they are.
    EXPECT_EQ(tidyOf("we left. because it rained", true, true, false), "We left. Because it rained.");
}

TEST(TidyPass, RepeatedPrepositions)
{
    // The arguments are the repeated word, a flag and the words kept so far, the first occurrence
    // last. After "turn it" the first "on" belongs to the verb, so a second one may be meant.
    EXPECT_TRUE(keepsRepeatedPreposition(u"on", false, {u"turn", u"it", u"on"}));
    EXPECT_FALSE(keepsRepeatedPreposition(u"on", true, {u"on"}));
    // "the" is no preposition, so its repeat is a plain stutter.
    EXPECT_FALSE(keepsRepeatedPreposition(u"the", false, {u"the"}));
    // With no word before it there is no sentence end to find, so the repeat is kept.
    EXPECT_TRUE(keepsRepeatedPreposition(u"in", false, {u"in"}));
    // "period" ends the sentence before the first "in", so the second is a stutter.
    EXPECT_FALSE(keepsRepeatedPreposition(u"in", false, {u"done", u"period", u"in"}));
    // A line break before the preposition works like a sentence end.
    EXPECT_FALSE(keepsRepeatedPreposition(u"in", false, {u"done", lineBreakToken, u"in"}));
    // Pins the size of the word table, so adding or removing a word means changing this number as
    // well.
    EXPECT_EQ(repeatableWords().size(), 29u);
}

// Only the end of the kept words is rewritten by spoken punctuation: the answer stays that of the
// whole list, for mark words, word pairs and breaks anywhere before the two prepositions.
TEST(TidyPass, RepeatedPrepositionReadsOnlyTheEndAsTheWholeListWould)
{
    // The reference answer: spoken punctuation is applied to the full list, and then the word
    // before the preposition is examined.
    const auto wholeListAnswer = [](const Tokens& kept) {
        const Tokens punctuated = SpokenPunctuation::apply(kept);
        // A preposition standing alone is kept. The check also protects the index size() - 2
        // below, which would wrap around for a shorter list.
        if (punctuated.size() < 2)
            return true;
        const std::u16string& before = punctuated[punctuated.size() - 2];
        // After a break or a closing mark the preposition starts a sentence, so its repeat is a
        // stutter.
        return !isBreakToken(before) && !endsWithTerminalPunctuation(before);
    };
    // The words are picked to interact: halves of two-word marks such as "question" and "mark",
    // words like "grace" and "the" that can turn a mark word into a noun, words already
    // punctuated, and the break tokens themselves.
    const std::u16string words[] = {u"on", u"in", u"the", u"period", u"Period.", u"comma", u"question", u"mark",
        u"exclamation", u"point", u"new", u"line", u"paragraph", u"done", u"grace", u"of", u"Done.", u"a,",
        std::u16string(lineBreakToken), std::u16string(paragraphBreakToken)};
    const std::size_t wordCount = std::size(words);
    // The fixed seed gives the same lists on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&] {
        // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on.
        seed = seed * 1664525u + 1013904223u;
        // The low bits are dropped because they repeat quickly. The lowest one simply alternates,
        // which would show in the "next() % 2" choice below.
        return seed >> 8;
    };
    for (int round = 0; round < 4000; ++round) {
        Tokens kept;
        // Zero to eight words, and the preposition added after them makes lists of one to nine
        // tokens.
        const std::size_t length = next() % 9;
        for (std::size_t i = 0; i < length; ++i)
            kept.push_back(words[next() % wordCount]);
        kept.push_back(next() % 2 == 0 ? u"on" : u"in");
        // The tokens are joined with "|" so that a failure shows where each one ends.
        std::u16string shown;
        for (const std::u16string& token : kept)
            shown += token + u"|";
        EXPECT_EQ(keepsRepeatedPreposition(kept.back(), false, kept), wholeListAnswer(kept)) << text::toUtf8(shown);
    }
}

TEST(TidyLevel, BadInput)
{
    // A text that is one word or one address is not treated as a sentence: "Thanks." becomes
    // "thanks" and a lone "period" stays a word. Four times "the" collapse to one, which gets a
    // capital but no period. Texts made up only of quotations, addresses or code come back
    // untouched.
    expectAll({
        {"", ""},
        {" \t\n ", " \t\n "},
        {"example.com", "example.com"},
        {"www.example.com,", "www.example.com"},
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"yes", "yes"},
        {"Thanks.", "thanks"},
        {"period", "period"},
        {"um uh", "um uh"},
        {"um. um.", "um. um."},
        {"the the the the", "The"},
        {"\"hello world\" \"foo bar\"", "\"hello world\" \"foo bar\""},
        {"https://a.com/x https://b.com/y", "https://a.com/x https://b.com/y"},
        {"`ls -la` `rm file`", "`ls -la` `rm file`"},
    });
}

// A quoted literal the pass would change makes the whole result the raw transcript.
TEST(TidyLevel, GateNeverLetsAChangedLiteralThrough)
{
    // Fillers, stutters, mark words and break words stand inside the literals and outside them, so
    // the pass has something to change in both places.
    const std::vector<std::u16string> raws{
        u"she wrote \"um hello there\" to me",
        u"she wrote \"the the end\" to me",
        u"type 'new line' in the box period",
        u"the word \"period\" is a noun",
        u"open www.example.com/Docs?q=um and then uh call me",
        u"the label says \"i think i'm right\" comma right",
        u"“um hello” and ‘new paragraph’ um",
        u"mail jane@example.com about the the plan period",
    };
    for (const std::u16string& raw : raws) {
        // The tidied text and the raw text both satisfy the check below, since the raw text holds
        // its own literals.
        const std::u16string result = tidyLevel(raw, true, true);
        expectProtectedLiteralsKept(raw, result);
    }
    // The exact answer for one of them: the pass would remove the quoted "um", so the whole raw
    // text returns, without even a capital or a period.
    EXPECT_EQ(tidyLevel(u"she wrote \"um hello there\" to me", true, true), u"she wrote \"um hello there\" to me");
}

TEST(TidyLevel, RawTextIsNormalisedOnce)
{
    // "é" as e + combining acute comes back composed.
    EXPECT_EQ(tidyLevel(u"cafe\u0301 is open", true, true), u"Caf\u00E9 is open.");
    // A single word is composed as well, although it gets neither capital nor period.
    EXPECT_EQ(tidyLevel(u"cafe\u0301", true, true), u"caf\u00E9");
}

TEST(TidyLevel, LongTexts)
{
    const std::u16string sentence = u"um so i think we should we should meet at five thirty period ";
    std::u16string raw;
    // The sentence has 61 characters, so 131 copies make 7,991; one more would pass 8,000.
    while (raw.size() + sentence.size() <= 8000)
        raw += sentence;
    const std::u16string result = tidyLevel(raw, true, true);
    // rfind with position 0 can match only at the start, so this tests the beginning of the text.
    // The repeated pair "we should we should" stays, because only single repeated words are
    // stutters.
    EXPECT_EQ(result.rfind(u"So I think we should we should meet at 5:30. So I think", 0), 0u);
    EXPECT_EQ(result.back(), u'.');
    // No word of the sentence contains the letters "um", so a hit could only be a filler left
    // behind.
    EXPECT_EQ(result.find(u"um"), std::u16string::npos);
    EXPECT_EQ(result.find(u"  "), std::u16string::npos);

    // One 8 000-character token, only hesitations, only stutters, only breaks.
    const std::u16string oneToken(8000, u'a');
    EXPECT_EQ(tidyLevel(oneToken, true, true), oneToken);
    std::u16string hesitations;
    std::u16string stutters;
    std::u16string breaks;
    // Only the hesitations are measured. At 7 characters a round the loop runs 1,143 times, giving
    // 8,001 characters of them, 4,572 of stutters and 11,430 of breaks.
    while (hesitations.size() < 8000) {
        hesitations += u"um uh. ";
        stutters += u"the ";
        breaks += u"new line\n\n";
    }
    // With nothing but fillers the raw words come back, here without the trailing space.
    EXPECT_EQ(tidyLevel(hesitations, true, true), text::trimmedWhitespace(hesitations));
    EXPECT_EQ(tidyLevel(stutters, true, true), u"The");
    const std::u16string brokenUp = tidyLevel(breaks, true, true);
    // The exact layout is left open: the result must only have text in it and keep its literals.
    EXPECT_FALSE(brokenUp.empty());
    expectProtectedLiteralsKept(breaks, brokenUp);

    // Past the filler and correction limits the pass still tidies.
    std::u16string longer;
    // At 49 characters a copy the loop stops at 184 copies, 9,016 characters.
    while (longer.size() <= 9000)
        longer += u"i need ten copies no wait twelve copies you know ";
    const std::u16string tidied = tidyLevel(longer, true, true);
    EXPECT_EQ(tidied.rfind(u"I need ten copies", 0), 0u);
    EXPECT_EQ(tidied.back(), u'.');
}

} // namespace
} // namespace sayloft::DeterministicFormat
