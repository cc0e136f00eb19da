/*
 * Runs a table of text and availability pairs through canReview and expects true when the tools
 * are available and the text is present and holds more than whitespace.
 */
#include "feedback/WritingToolsReview.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(WritingToolsReview, OnlyAPresentTextThatIsNotBlankWithWritingToolsAvailable)
{
    struct Case {
        std::optional<QString> text;
        bool available;
        bool expected;
    };
    const Case cases[] = {
        { QString("Meet at ten."), true, true },
        { QString("  Meet  "), true, true },
        { std::nullopt, true, false },
        { QString(" \n\t "), true, false },
        { QString(""), true, false },
        { QString("Meet at ten."), false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WritingToolsReview::canReview(c.text, c.available), c.expected) << c.text.value_or("<none>").toStdString();
}

} // namespace
} // namespace sayloft
