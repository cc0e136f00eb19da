// Windows open centred in the available area (the screen less its panels), never under a panel.
#include "ui/common/WindowPlacement.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(WindowPlacementTest, CentredInTheAvailableAreaAndNeverAboveOrLeftOfIt)
{
    const QRect belowPanel(0, 24, 1280, 1000); // a 24-pixel panel at the top
    struct Case {
        const char* name;
        QSize frame;
        QRect area;
        QPoint topLeft;
    };
    const Case cases[] = {
        { "fits: centred", { 560, 632 }, belowPanel, { 360, 24 + 184 } },
        { "taller than the area: from its top", { 560, 1200 }, belowPanel, { 360, 24 } },
        { "wider than the area: from its left", { 1400, 600 }, belowPanel, { 0, 24 + 200 } },
        { "a second screen to the right with a left panel", { 400, 300 }, QRect(1320, 0, 1880, 1080), { 1320 + 740, 390 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::centred(c.frame, c.area), c.topLeft);
    }
}

} // namespace
} // namespace sayloft
