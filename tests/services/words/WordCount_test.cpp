/*
 * Checks that words are runs of characters between white space: leading, trailing and repeated
 * spaces add nothing, blank text gives 0, and an apostrophe or hyphen does not split a word.
 */
#include "services/words/WordCount.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(WordCountTest, CountsRunsBetweenUnicodeWhiteSpace)
{
    const std::pair<QString, int64_t> cases[] = {
        { "", 0 },
        { " \t\n ", 0 },
        { "one", 1 },
        { "  two  words ", 2 },
        { "line\nbreak\tand tab", 4 },
        { QString::fromUtf8("no\u00A0break\u2003em space"), 4 }, // non-breaking and em spaces separate too
        { "don't split-words.", 2 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(wordCount(text), expected) << text.toStdString();
}

} // namespace
} // namespace sayloft
