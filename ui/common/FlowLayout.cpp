/*
 * Breaks items into rows by their size hints and places them. The size queries and setGeometry
 * both go through rows() with the same hints and spacing, so the height reported for a width
 * matches the rows later placed in it. That agreement must survive any change to the breaking
 * rule.
 */
#include "ui/common/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace sayloft {

std::vector<FlowLayout::Row> FlowLayout::rows(const std::vector<QSize>& sizes, int spacing, int maxWidth)
{
    std::vector<Row> result;
    Row current;
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
        const int w = sizes[static_cast<size_t>(i)].width();
        const int h = sizes[static_cast<size_t>(i)].height();
        // Spacing counts only between items. With widths 40, 30 and 50, spacing 10 and maxWidth
        // 90, the row grows to 40, then 80; the third would make 140, so it starts a new row of
        // width 50.
        const int candidate = current.items.empty() ? w : current.width + spacing + w;
        // The test for a non-empty row keeps an over-wide first item from pushing an empty row
        // ahead of itself.
        if (maxWidth != unbounded && candidate > maxWidth && !current.items.empty()) {
            result.push_back(std::move(current));
            current = Row {};
            current.width = w;
        } else {
            current.width = candidate;
        }
        current.height = std::max(current.height, h);
        current.items.push_back(i);
    }
    if (!current.items.empty())
        result.push_back(std::move(current));
    return result;
}

QSize FlowLayout::fittingSize(const std::vector<QSize>& sizes, int spacing, int lineSpacing, int maxWidth)
{
    const std::vector<Row> broken = rows(sizes, spacing, maxWidth);
    if (broken.empty())
        return { 0, 0 };
    int width = 0;
    // One gap fewer than there are rows: two rows of height 20 with lineSpacing 5 need 45.
    int height = lineSpacing * (static_cast<int>(broken.size()) - 1);
    for (const Row& row : broken) {
        width = std::max(width, row.width);
        height += row.height;
    }
    if (maxWidth != unbounded && maxWidth < width)
        width = maxWidth;
    return { width, height };
}

FlowLayout::FlowLayout(int spacing, int lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items. takeAt removes each from the list before it is deleted and
    // returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index out of range is a
    // normal call.
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<QSize> FlowLayout::idealSizes() const
{
    std::vector<QSize> sizes;
    sizes.reserve(static_cast<size_t>(items_.size()));
    for (QLayoutItem* item : items_)
        sizes.push_back(item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    return fittingSize(idealSizes(), spacing_, lineSpacing_, width).height();
}

QSize FlowLayout::sizeHint() const
{
    return fittingSize(idealSizes(), spacing_, lineSpacing_, unbounded);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the parent wants: long rows break, an over-wide word is cut by the parent.
    return { 0, 0 };
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const std::vector<QSize> sizes = idealSizes();
    int y = rect.top();
    for (const Row& row : rows(sizes, spacing_, rect.width())) {
        int x = rect.left();
        for (int index : row.items) {
            const QSize size = sizes[static_cast<size_t>(index)];
            // Items get their full size hint even when that is wider than rect. Shorter items in a
            // row keep its top edge, as y changes only between rows.
            items_[index]->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + spacing_;
        }
        y += row.height + lineSpacing_;
    }
}

} // namespace sayloft
