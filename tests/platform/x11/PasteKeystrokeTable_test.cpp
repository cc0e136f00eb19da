/*
 * Checks which paste keystroke a focused window gets, and what that keystroke then implies. A
 * window is described by its instance name, class and program; the lookup turns these into one
 * keystroke, and two further questions on the keystroke tell whether it pastes into a terminal and
 * whether it takes the PRIMARY selection.
 */
#include "platform/x11/PasteKeystrokeTable.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(PasteKeystrokeTable, TheFocusedWindowsClassChoosesTheKeystroke)
{
    struct Case {
        WindowIdentity window;
        PasteKeystroke expected;
    };
    // Each row gives instance name, class and program in that order. The names of one terminal
    // need not agree: "UXTerm" has the instance "xterm", and "st-256color" runs the program "st".
    // A name the table does not know, such as "text_target", gets controlV, the same answer as a
    // window with no names at all.
    const Case cases[] = {
        // Terminals with a clipboard keystroke.
        { { "lxterminal", "Lxterminal", "lxterminal" }, PasteKeystroke::controlShiftV },
        { { "gnome-terminal-server", "Gnome-terminal", "gnome-terminal-server" }, PasteKeystroke::controlShiftV },
        { { "xfce4-terminal", "Xfce4-terminal", "" }, PasteKeystroke::controlShiftV },
        { { "konsole", "konsole", "konsole" }, PasteKeystroke::controlShiftV },
        { { "Alacritty", "Alacritty", "alacritty" }, PasteKeystroke::controlShiftV },
        { { "org.wezfurlong.wezterm", "org.wezfurlong.wezterm", "wezterm-gui" }, PasteKeystroke::controlShiftV },
        { { "st-256color", "st-256color", "st" }, PasteKeystroke::controlShiftV },
        // xterm (also started as uxterm) and urxvt paste PRIMARY with Shift+Insert.
        { { "xterm", "XTerm", "xterm" }, PasteKeystroke::shiftInsert },
        { { "xterm", "UXTerm", "xterm" }, PasteKeystroke::shiftInsert },
        { { "urxvt", "URxvt", "urxvt" }, PasteKeystroke::shiftInsert },
        // Ordinary applications.
        { { "gedit", "Gedit", "gedit" }, PasteKeystroke::controlV },
        { { "Navigator", "firefox-esr", "firefox-esr" }, PasteKeystroke::controlV },
        { { "text_target", "text_target", "text_target" }, PasteKeystroke::controlV },
        // A specific class is trusted over the program behind it (a wrapper, a renamed binary).
        { { "gedit", "Gedit", "xterm" }, PasteKeystroke::controlV },
        // No class, or one that names only a runtime: the program decides.
        { { "", "", "xterm" }, PasteKeystroke::shiftInsert },
        { { "", "", "kitty" }, PasteKeystroke::controlShiftV },
        { { "java", "Java", "alacritty" }, PasteKeystroke::controlShiftV },
        { { "", "", "" }, PasteKeystroke::controlV },
        { { "", "", "python3" }, PasteKeystroke::controlV },
    };
    for (const auto& c : cases) {
        // The label needs all three names, because rows share some of them: the program "xterm"
        // stands in rows that expect shiftInsert and in the "Gedit" row that expects controlV.
        SCOPED_TRACE(c.window.instanceName + "/" + c.window.className + " program " + c.window.executable);
        EXPECT_EQ(pasteKeystrokeFor(c.window), c.expected);
    }
}

TEST(PasteKeystrokeTable, WhatEachKeystrokeMeansForThePaste)
{
    // Being a terminal does not settle the selection: controlShiftV is yes to the first question
    // and no to the second, while shiftInsert is yes to both.
    EXPECT_FALSE(pastesIntoTerminal(PasteKeystroke::controlV));
    EXPECT_TRUE(pastesIntoTerminal(PasteKeystroke::controlShiftV));
    EXPECT_TRUE(pastesIntoTerminal(PasteKeystroke::shiftInsert));
    EXPECT_FALSE(pastesFromPrimary(PasteKeystroke::controlV));
    EXPECT_FALSE(pastesFromPrimary(PasteKeystroke::controlShiftV));
    EXPECT_TRUE(pastesFromPrimary(PasteKeystroke::shiftInsert));
}

} // namespace
} // namespace sayloft
