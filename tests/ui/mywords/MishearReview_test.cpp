/*
 * Checks the text functions of MishearReview: tokens() cuts a text at white space into numbered
 * pieces, seed() strips a piece of its outer punctuation, and appendingSeed() adds a seed to what
 * a field already holds. A token keeps both the piece as written and its seed, which may be empty.
 * All of it is plain string work, so each test is a table of inputs and expected results.
 */
#include "ui/mywords/MishearReview.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using MishearReview::Token;

TEST(MishearReviewTest, TextsCutIntoTokensWithTheirSeeds)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<Token> expected;
    };
    // A piece without a seed still takes a number: in the first row the lone dash is 2, so "ok."
    // is 3. Repeated words differ only by their number, which is what tells them apart.
    const Case cases[] = {
        { "punctuation stays on display, not on the seed", QStringLiteral("Hello, world \u2014 ok."),
            { { 0, "Hello,", "Hello" }, { 1, "world", "world" }, { 2, QStringLiteral("\u2014"), "" }, { 3, "ok.", "ok" } } },
        { "runs of white space give no empty pieces", QStringLiteral("  two\n\nlines  "),
            { { 0, "two", "two" }, { 1, "lines", "lines" } } },
        { "CR LF, tab, no-break space and line separator split", QStringLiteral("a\r\nb\tc\u00A0d\u2028e"),
            { { 0, "a", "a" }, { 1, "b", "b" }, { 2, "c", "c" }, { 3, "d", "d" }, { 4, "e", "e" } } },
        { "repeated words stay separate", QStringLiteral("yes yes"), { { 0, "yes", "yes" }, { 1, "yes", "yes" } } },
        { "empty", QString(), {} },
        { "only spaces and line breaks", QStringLiteral(" \n \r\n "), {} },
        { "emoji piece has no seed", QStringLiteral("hi \U0001F600 there"),
            { { 0, "hi", "hi" }, { 1, QStringLiteral("\U0001F600"), "" }, { 2, "there", "there" } } },
        { "regex characters are plain text", QStringLiteral("(a+b)* $x"),
            { { 0, "(a+b)*", "a+b" }, { 1, "$x", "x" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MishearReview::tokens(c.text), c.expected) << c.name;
}

TEST(MishearReviewTest, SeedIsTheRunFromTheFirstToTheLastAlphanumeric)
{
    // Only the ends are trimmed, so "3.5%" keeps its point and "don't" its apostrophe, while the
    // apostrophe of "'90s" stands before the first alphanumeric and goes. A word with no
    // alphanumeric gives an empty seed.
    const std::pair<QString, QString> cases[] = {
        { "!!!", "" }, { "", "" }, { QStringLiteral("\u00BFQu\u00E9?"), QStringLiteral("Qu\u00E9") }, { "'90s", "90s" },
        { "don't", "don't" }, { "e-mail,", "e-mail" }, { "(ChatGPT)", "ChatGPT" }, { "3.5%", "3.5" },
        { QStringLiteral("\u2026well"), "well" },
        // A combining mark counts as alphanumeric: the accent stays on its letter.
        { QStringLiteral("cafe\u0301!"), QStringLiteral("cafe\u0301") },
        // Letters outside the basic plane are read as one scalar, never split.
        { QStringLiteral("\U0001D400x."), QStringLiteral("\U0001D400x") },
    };
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(MishearReview::seed(word), expected) << word.toStdString();
}

TEST(MishearReviewTest, AppendingASeedSkipsARepeatOfTheLastWord)
{
    struct Case {
        QString seed;
        QString field;
        QString expected;
    };
    // A seed that is blank after trimming leaves the field as it is. The comparison with the last
    // word ignores case, and the field keeps its own spelling. In "chat\tgpt" the tab does not
    // split, so the last word is the whole field and "gpt" is added. One space is put in even
    // after spaces already typed, so "typed" with two spaces ends up with three before the x; an
    // empty field gets none.
    const Case cases[] = {
        { "chat", "", "chat" },
        { "GPT", "chat", "chat GPT" },
        { "GPT", "chat GPT", "chat GPT" },
        { "Chat", "chat", "chat" },
        { "gpt", "chat GPT", "chat GPT" },
        { "chat", "chat GPT", "chat GPT chat" },   // only the last word is compared
        { "", "chat", "chat" },
        { "  ", "", "" },
        { " \t", "chat", "chat" },
        { " gpt ", "chat", "chat gpt" },            // the seed is trimmed of spaces and tabs
        { "gpt", "chat\tgpt", "chat\tgpt gpt" },    // only plain spaces split the field
        { "x", "typed  ", "typed   x" },             // what the user typed is never trimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(MishearReview::appendingSeed(c.seed, c.field), c.expected)
            << c.seed.toStdString() << " | " << c.field.toStdString();
}

} // namespace
} // namespace sayloft
