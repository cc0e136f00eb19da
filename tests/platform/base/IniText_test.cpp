/*
 * Feeds small INI texts to the group reader and compares the key and value pairs it returns, one
 * table row per parsing rule.
 */
#include "platform/base/IniText.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Entries = std::vector<std::pair<QString, QString>>;

TEST(IniTextTest, ReadsOnlyTheNamedGroupWithTrimmedKeysAndValues)
{
    struct Case {
        const char* name;
        const char* text;
        // A vector of pairs rather than a map, so that order and repeated keys count in the
        // comparison.
        Entries expected;
    };
    // The first = of a line splits it, so "Exec=env A=1 sayloft" gives the value "env A=1
    // sayloft"; "Name=" is kept with an empty value, while "junk" gives nothing.
    const Case cases[] = {
        { "plain", "[Desktop Entry]\nExec=/usr/bin/sayloft\nHidden=false\n",
            { { "Exec", "/usr/bin/sayloft" }, { "Hidden", "false" } } },
        { "other groups are skipped", "[Other]\nExec=no\n[Desktop Entry]\nExec=yes\n[Desktop Action x]\nExec=no\n",
            { { "Exec", "yes" } } },
        { "white space around keys, values and headers", "  [Desktop Entry]  \n  Exec = a b  \r\n",
            { { "Exec", "a b" } } },
        { "the first = splits", "[Desktop Entry]\nExec=env A=1 sayloft\n", { { "Exec", "env A=1 sayloft" } } },
        { "lines without = and comments without =", "[Desktop Entry]\n# note\njunk\nName=\n", { { "Name", "" } } },
        { "a header must match exactly", "[desktop entry]\nExec=x\n[Desktop Entry ]\nExec=y\n", {} },
        { "repeated keys stay in order", "[Desktop Entry]\nExec=a\nExec=b\n", { { "Exec", "a" }, { "Exec", "b" } } },
        { "empty text", "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini::groupEntries(QString::fromUtf8(c.text), QStringLiteral("Desktop Entry")), c.expected) << c.name;
}

} // namespace
} // namespace sayloft
