/*
 * Pins down how dictated text is cut at sentence ends, from a single word up to the search for the
 * place where a list item stops. The first two tests decide whether a word ends a sentence and
 * whether a stretch holds such an end before its last word. The third decides whether the
 * following sentence still belongs to the item, given the list's state and next ordinal. The last
 * covers the search that depends on both kinds of answer and returns the whitespace gap to break
 * at.
 */
#include "format/common/SentenceSplitting.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <optional>

namespace sayloft::DeterministicFormat {
namespace {

// Closing quotes and brackets after the mark are looked through, so "(really?)" ends a sentence. A
// full stop after a short capitalised word is treated as a possible abbreviation: "Bob." and
// "Yes." are refused, while "Robert." and the lower-case "done." are accepted.
TEST(SentenceSplitting, EndsSentence)
{
    struct Case {
        std::u16string word;
        bool ends;
    };
    const Case cases[] = {
        {u"done.", true},
        {u"Finished!", true},
        {u"(really?)", true},
        {u"\"done.\"", true},
        {u"done.\u201D", true},
        {u"Robert.", true},
        {u"Dr.", false},
        {u"etc.", false},
        {u"ETC.", false},
        {u"Jan.", false},
        {u"ph.d.", false},
        {u"U.S.", false},
        {u"a.m.", false},
        {u"Bob.", false},
        {u"Yes.", false},
        {u"wait\u2026", false},
        {u"done", false},
        {u"done,", false},
        {u"\u201Cdone", false},
        {u"\"", false},
        {u"", false},
        {u".", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(endsSentence(c.word), c.ends) << text::toUtf8(c.word);
}

// The last word's own full stop does not count, so "it is done." has no earlier end. "met Smith.
// He agreed." is missed because "Smith." is capitalised and short enough to pass for an
// abbreviation, whereas "doctor." is not.
TEST(SentenceSplitting, SentenceEndBeforeLastWord)
{
    struct Case {
        std::u16string stretch;
        bool found;
    };
    const Case cases[] = {
        {u"met Dr. Smith.", false},
        {u"met the doctor. He agreed.", true},
        {u"met Smith. He agreed.", false},
        {u"it is done.", false},
        {u"done!\nnext", true},
        {u"done.\u00A0next", true},
        {u"done.", false},
        {u"", false},
        {u"   \n ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasSentenceEndBeforeLastWord(c.stretch), c.found) << text::toUtf8(c.stretch);
}

TEST(SentenceSplitting, ContinuesItem)
{
    struct Case {
        std::u16string rest;
        // True once the list expects no further items. That narrows what may continue the last
        // one: "Then we ship." continues an open list but not a complete one.
        bool complete;
        // The ordinal or number that would open the next item, or empty if there is none to look
        // for. It counts at the start of a sentence when a comma follows or a connective precedes
        // it, which keeps "Fourth quarter results" from being taken as item four.
        std::optional<std::u16string_view> next;
        bool continues;
    };
    const Case cases[] = {
        // An open list keeps references, connectives, sequence markers and its next ordinal.
        {u"It is due Friday.", false, u"fourth", true},
        {u"Then we ship.", false, u"fourth", true},
        {u"Fourth, we test.", false, u"fourth", true},
        {u"And fourth we test.", false, u"fourth", true},
        {u"Fourth quarter results look good.", false, u"fourth", false},
        {u"Fourth party vendors.", false, u"fourth", false},
        {u"Four, we test.", false, u"four", true},
        {u"Four of us went.", false, u"four", false},
        {u"Finally, we rest.", false, std::nullopt, true},
        {u"And then last but not least we rest.", false, std::nullopt, true},
        {u"Number two, the venue.", false, std::nullopt, true},
        {u"The third step is testing.", false, std::nullopt, true},
        {u"The next and final thing would be lunch.", false, std::nullopt, true},
        {u"Lunch is at noon.", false, u"fourth", false},
        {u"Lunch is at noon.", false, std::nullopt, false},
        // A complete list keeps only references and non-question "When " clauses.
        {u"Then we ship.", true, u"fourth", false},
        {u"When is the launch? Soon.", true, std::nullopt, false},
        {u"When it ships we rest.", true, std::nullopt, true},
        {u"They agreed.", true, std::nullopt, true},
        {u"Theyre here.", true, std::nullopt, false},
        {u"it is lower case.", false, std::nullopt, false},
        {u"", false, u"fourth", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(continuesItem(c.rest, c.complete, c.next), c.continues) << text::toUtf8(c.rest);
}

TEST(SentenceSplitting, NextSentenceBreak)
{
    struct Case {
        std::u16string text;
        std::size_t from;
        bool complete;
        std::optional<std::u16string_view> next;
        // Start and length of the whitespace between the two sentences. In the sample list the
        // full stop is at offset 18, so the gap is {19, 1}; with three spaces it is {19, 3}. Empty
        // means no break was found.
        std::optional<TextRange> gap;
    };
    // Shared by the offset rows. Starting at 18 still finds the gap at 19, but starting at 19 does
    // not, because a gap must lie after the start. Offsets of 500 and the largest size_t check
    // that a start beyond the text yields no break.
    const std::u16string list = u"Third, order lunch. Lunch is at noon.";
    const Case cases[] = {
        {list, 0, false, u"fourth", TextRange{19, 1}},
        {u"Third, order lunch.   Lunch is at noon.", 0, false, u"fourth", TextRange{19, 3}},
        // The next sentence continues the item.
        {u"Third, order lunch. Then we celebrate.", 0, false, u"fourth", std::nullopt},
        {u"Third, order lunch. Then we celebrate.", 0, true, u"fourth", TextRange{19, 1}},
        // Abbreviations and initials before the gap.
        {u"Pay by Jan. Fifth at the latest.", 0, false, std::nullopt, std::nullopt},
        {u"Ask the U.S. Army about it.", 0, false, std::nullopt, std::nullopt},
        // A lower-case or numeric start is skipped and the next gap tried.
        {u"Item one is done. and more. It works.", 0, false, std::nullopt, std::nullopt},
        {u"Item one is done. and more. Lunch here.", 0, false, std::nullopt, TextRange{27, 1}},
        {u"Item one is done. 5 more. Lunch here.", 0, false, std::nullopt, TextRange{25, 1}},
        // A line feed before the first sentence start: the item already ends there.
        {u"Third, order lunch\nfood. Lunch is at noon.", 0, false, std::nullopt, std::nullopt},
        // A gap inside a protected span ends the search.
        {u"Third, say \"ok. it works. Fine\" now. Lunch.", 0, false, std::nullopt, std::nullopt},
        // Gaps at or before the start offset are skipped.
        {list, 19, false, u"fourth", std::nullopt},
        {list, 18, false, u"fourth", TextRange{19, 1}},
        {list, 500, false, std::nullopt, std::nullopt},
        {list, static_cast<std::size_t>(-1), false, std::nullopt, std::nullopt},
        {u"", 0, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextSentenceBreak(c.text, c.from, c.complete, c.next), c.gap) << text::toUtf8(c.text) << " from " << c.from;
}

} // namespace
} // namespace sayloft::DeterministicFormat
