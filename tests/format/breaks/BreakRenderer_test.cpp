/*
 * Checks that a break plan is rendered into a text without harming its words, and that harm done
 * by a layout step is reported. The renderer takes word indices for paragraph and line breaks and
 * hands back the text with an optional failure reason. The invariant check compares a text before
 * and after layout and names the first rule that fails. The long-text test joins the two by
 * passing the renderer's output through the invariant check.
 */
#include "format/breaks/BreakRenderer.h"
#include "format/LayoutInvariants.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

// An index counts whitespace-separated words from zero and puts the break before that word:
// paragraph index 2 in "a b c" gives "a b\n\nc". Valid indices therefore run from 1 to the word
// count minus one. They are signed so that a row can hold -1.
struct RenderCase {
    std::u16string text;
    std::vector<int> paragraphs;
    std::vector<int> lines;
    std::u16string expected;
    // Empty for an accepted plan. When it is set, the expected text equals the input, since a
    // refused plan is not applied in part.
    std::optional<std::u16string> reason;
};

TEST(BreakRenderer, RendersValidPlansAndRefusesInvalidOnes)
{
    const std::u16string invalid(invalidBreakIndexReason);
    const RenderCase cases[] = {
        {u"", {}, {}, u"", std::nullopt},
        {u"  \n ", {}, {}, u"  \n ", std::nullopt},
        {u"a b c", {}, {}, u"a b c", std::nullopt},
        {u"a b c", {2}, {}, u"a b\n\nc", std::nullopt},
        {u"a b c", {}, {1}, u"a\nb c", std::nullopt},
        {u"a b c", {2}, {2}, u"a b\n\nc", std::nullopt},        // in both lists: a paragraph break
        {u"a b c", {2}, {1}, u"a\nb\n\nc", std::nullopt},
        {u"a b\n\n\nc", {2}, {}, u"a b\n\n\nc", std::nullopt},  // dictated breaks are never reduced
        {u"a b \n c", {2}, {}, u"a b\n\nc", std::nullopt},      // one line feed under a paragraph break
        {u"a b \n c", {}, {2}, u"a b \n c", std::nullopt},      // enough already: copied unchanged
        {u"  a  b  ", {1}, {}, u"  a\n\nb  ", std::nullopt},    // leading and trailing whitespace kept
        {u"a\tb c", {1, 2}, {}, u"a\n\nb\n\nc", std::nullopt},
        {u"a b c", {2, 1}, {}, u"a\n\nb\n\nc", std::nullopt},   // order within a list does not matter
        // Invalid plans: the text comes back unchanged with the reason.
        {u"", {1}, {}, u"", invalid},
        {u"   ", {}, {1}, u"   ", invalid},
        {u"a b c", {0}, {}, u"a b c", invalid},
        {u"a b c", {3}, {}, u"a b c", invalid},
        {u"a b c", {}, {-1}, u"a b c", invalid},
        {u"a b c", {}, {3}, u"a b c", invalid},
        {u"a b c", {2, 2}, {}, u"a b c", invalid},
        {u"a b c", {}, {1, 1}, u"a b c", invalid},
        {u"a b c", {1}, {1, 2, 1}, u"a b c", invalid},
        {u"one", {1}, {}, u"one", invalid},
    };
    for (const RenderCase& c : cases) {
        const RenderedBreaks rendered = renderBreaks(c.paragraphs, c.lines, c.text);
        EXPECT_EQ(rendered.text, c.expected) << text::toUtf8(c.text);
        EXPECT_EQ(rendered.failureReason, c.reason) << text::toUtf8(c.text);
    }
}

TEST(BreakRenderer, KeepsEveryCharacterButWhitespaceOnLongTexts)
{
    std::u16string text;
    while (text.size() < 8000)
        text += u"Fine \u201Cquoted words\u201D and https://example.com/a?b=1 then 😀 emoji. ";
    // The sample sentence has 8 words in 65 code units, so 124 copies pass 8000 units and give 992
    // words. The last index is 894, which keeps the whole plan in range; a shorter text would make
    // the renderer refuse it.
    std::vector<int> breaks;
    for (int i = 5; i < 900; i += 7)
        breaks.push_back(i);
    const RenderedBreaks rendered = renderBreaks(breaks, {}, text);
    ASSERT_FALSE(rendered.failureReason);
    // The input has no line feeds, so the 128 paragraph breaks must account for all 256 in the
    // output.
    EXPECT_EQ(std::count(rendered.text.begin(), rendered.text.end(), u'\n'), 2 * static_cast<long>(breaks.size()));
    EXPECT_EQ(layoutInvariantFailure(text, rendered.text), std::nullopt);
}

struct InvariantCase {
    std::u16string before;
    std::u16string after;
    std::optional<std::u16string> reason;
};

// The order of the checks shows in the reasons: "1,000" against "1000" already differs as words (1
// and 000 against 1000), so the word reason is given. Number spelling is reported where the words
// agree, as in "5:30" against "5.30".
TEST(LayoutInvariants, CatchDroppedWordsNumberSpellingsAndQuestions)
{
    const InvariantCase cases[] = {
        {u"hi sarah", u"Hi Sarah", std::nullopt},
        {u"it's fine. ok", u"It\u2019s fine:\n\nOK", std::nullopt},  // apostrophes, case, punctuation, breaks
        {u"", u"", u"empty"},
        {u"words", u"", u"empty"},
        {u"words", u"  ", u"changed-word-sequence"},  // spaces are not empty
        {u"  ", u"  ", std::nullopt},
        {u"we need two", u"we need 2", u"changed-word-sequence"},
        {u"send 1,000 now", u"send 1000 now", u"changed-word-sequence"},
        {u"send the report now", u"send the now", u"changed-word-sequence"},  // a dropped word
        {u"now send", u"send now", u"changed-word-sequence"},
        {u"it is $5 now", u"it is 5 now", u"changed-number-spelling"},
        {u"at 5:30 today", u"at 5.30 today", u"changed-number-spelling"},
        {u"up 5% today", u"up 5 % today", u"changed-number-spelling"},
        {u"why? ok", u"why. ok", u"changed-question-count"},
        {u"why. ok", u"why? ok?", u"changed-question-count"},
        {u"done. next", u"done: next", std::nullopt},
    };
    for (const InvariantCase& c : cases)
        EXPECT_EQ(layoutInvariantFailure(c.before, c.after), c.reason)
            << text::toUtf8(c.before) << " -> " << text::toUtf8(c.after);
}

TEST(LayoutInvariants, WordsAreLowerCasedWithStraightApostrophes)
{
    // A decimal point splits a number into two words, while an apostrophe or an accented letter
    // stays inside its word.
    EXPECT_EQ(layoutWords(u"Don\u2019t STOP, it's 3.5 caf\u00E9s!"),
        (std::vector<std::u16string>{u"don't", u"stop", u"it's", u"3", u"5", u"caf\u00E9s"}));
    EXPECT_TRUE(layoutWords(u" ,.; ").empty());
}

} // namespace
} // namespace sayloft::DeterministicFormat
