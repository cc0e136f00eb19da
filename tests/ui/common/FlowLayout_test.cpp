/*
 * Checks the flow layout at three levels: splitting sizes into rows, the overall size those rows
 * need, and the geometry real widgets receive. The first two are static calculations on plain
 * sizes and need no widgets. Spacing is 4 throughout, and it counts between neighbours, not after
 * the last item or row.
 */
#include "ui/common/FlowLayout.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Row = FlowLayout::Row;

// Builds items of equal height, so that only their widths decide the rows.
std::vector<QSize> widths(std::initializer_list<int> ws, int height = 16)
{
    std::vector<QSize> sizes;
    for (int w : ws)
        sizes.emplace_back(w, height);
    return sizes;
}

TEST(FlowLayoutTest, ItemsBreakIntoRowsByTheWidth)
{
    struct Case {
        const char* name;
        std::vector<QSize> sizes;
        int maxWidth;
        std::vector<Row> expected;
    };
    // Each expected row lists item indexes, then width and height. Three items of 30 need 30 + 4 +
    // 30 + 4 + 30 = 98, so at 94 the third one wraps and leaves a row of 64. An item wider than
    // the limit keeps its full width here and is never dropped.
    const Case cases[] = {
        { "no items", {}, 100, {} },
        { "three of 30 in 94", widths({ 30, 30, 30 }), 94, { { { 0, 1 }, 64, 16 }, { { 2 }, 30, 16 } } },
        { "exactly the width still fits", widths({ 30, 30, 30 }), 98, { { { 0, 1, 2 }, 98, 16 } } },
        { "an over-wide item takes a row alone", widths({ 200, 10 }), 120, { { { 0 }, 200, 16 }, { { 1 }, 10, 16 } } },
        { "an over-wide item after others", widths({ 10, 200, 10 }), 120,
            { { { 0 }, 10, 16 }, { { 1 }, 200, 16 }, { { 2 }, 10, 16 } } },
        { "unbounded: one row", widths({ 50, 60, 70 }), FlowLayout::unbounded, { { { 0, 1, 2 }, 188, 16 } } },
        { "zero width: one item a row", widths({ 5, 5 }), 0, { { { 0 }, 5, 16 }, { { 1 }, 5, 16 } } },
        { "row height is the tallest", { QSize(10, 16), QSize(10, 20) }, 100, { { { 0, 1 }, 24, 20 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlowLayout::rows(c.sizes, 4, c.maxWidth), c.expected) << c.name;
}

TEST(FlowLayoutTest, FittingSizeAddsLineSpacingAndCutsAnOverWideRow)
{
    EXPECT_EQ(FlowLayout::fittingSize({}, 4, 4, 100), QSize(0, 0));
    // Rows of heights 16 and 20: 16 + 4 + 20.
    EXPECT_EQ(FlowLayout::fittingSize({ QSize(60, 16), QSize(60, 20) }, 4, 4, 100), QSize(60, 40));
    // Unlike the row itself, which stays 200 wide, the reported size is cut to the 120 available.
    EXPECT_EQ(FlowLayout::fittingSize(widths({ 200 }), 4, 4, 120), QSize(120, 16));
    EXPECT_EQ(FlowLayout::fittingSize(widths({ 30, 30 }), 4, 4, FlowLayout::unbounded), QSize(64, 16));
}

TEST(FlowLayoutTest, PlacesChildrenTopAlignedFromTheLeftEdge)
{
    QWidget host;
    auto* flow = new FlowLayout(4, 4, &host);
    std::vector<QWidget*> children;
    // Different heights in the first row show whether short items are aligned to the top and
    // whether the tallest sets the next row's position.
    for (QSize size : { QSize(30, 16), QSize(30, 24), QSize(30, 16) }) {
        auto* child = new QWidget(&host);
        child->setFixedSize(size);
        flow->addWidget(child);
        children.push_back(child);
    }
    flow->setGeometry(QRect(10, 20, 94, 100));
    EXPECT_EQ(children[0]->geometry(), QRect(10, 20, 30, 16));
    EXPECT_EQ(children[1]->geometry(), QRect(44, 20, 30, 24)); // the short one is not centred
    EXPECT_EQ(children[2]->geometry(), QRect(10, 48, 30, 16)); // 20 + 24 + 4
    // Two rows: 24 + 4 + 16. The rectangle's own height of 100 plays no part.
    EXPECT_EQ(flow->heightForWidth(94), 44);
}

} // namespace
} // namespace sayloft
