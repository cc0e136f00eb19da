/*
 * Checks how text is flattened to a single line for a terminal, where a line break could run a
 * command and a control character could edit it.
 */
#include "pipeline/TerminalPasteText.h"

#include <QString>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(TerminalPasteText, NothingThatEndsOrEditsACommandLineSurvives)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string expected;
    };
    // A run of breaks or controls becomes one space together with the spaces around it: "budget.
    // \n The" has three such characters and keeps one. Spaces with no break or control beside them
    // are left alone, even doubled. The literal with \x7f is split in two because the b after it
    // would otherwise be read as a hex digit.
    const Case cases[] = {
        { "a laid-out greeting", u"Hi John,\n\nThanks for the notes. ", u"Hi John, Thanks for the notes. " },
        { "a list, one item a line", u"Three things:\n1. Budget\n2. Timeline\n", u"Three things: 1. Budget 2. Timeline " },
        { "spaces around a break", u"budget. \n The second", u"budget. The second" },
        { "carriage returns", u"one\r\ntwo\rthree", u"one two three" },
        { "Unicode line and paragraph separators, next line", u"a\u2028b\u2029c\u0085d", u"a b c d" },
        { "a tab would complete", u"git\tstatus", u"git status" },
        { "an escape would end a bracketed paste", u"x\x1b[201~rm", u"x [201~rm" },
        { "other controls and DEL", u"a\x03\x04\x7f" u"b", u"a b" },
        { "a break at the very start", u"\nHello", u" Hello" },
        { "ordinary spaces stay as they are", u"  two  spaces  ", u"  two  spaces  " },
        { "letters beyond ASCII and emoji", u"Café ünd 👍\nok", u"Café ünd 👍 ok" },
        { "empty", u"", u"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TerminalPasteText::singleLine(c.text), c.expected)
            << QString::fromStdU16String(TerminalPasteText::singleLine(c.text)).toStdString();
    }
}

} // namespace
} // namespace sayloft
