#pragma once
// Places its items left to right at their ideal size and starts a new row when the next one
// would not fit, like words in a paragraph; rows are top-aligned and start at the left edge.
// The row breaking is a pure function (any thread); the layout itself is main thread only.
#include <QLayout>
#include <QList>
#include <QSize>

#include <vector>

namespace sayloft {

class FlowLayout : public QLayout {
public:
    struct Row {
        std::vector<int> items; // indices in item order
        int width = 0;          // widths plus spacing between each two
        int height = 0;         // the tallest item (0 for an empty row)
        bool operator==(const Row&) const = default;
    };

    // Unbounded width: every item in one row.
    static constexpr int unbounded = -1;

    // Breaks items of these ideal sizes into rows for `maxWidth` (or `unbounded`). An item wider
    // than the width on its own still takes the empty row it meets, unshrunk.
    static std::vector<Row> rows(const std::vector<QSize>& sizes, int spacing, int maxWidth);
    // The size the items need: the widest row (cut to maxWidth when one item alone is wider)
    // and the rows' heights plus lineSpacing between each two.
    static QSize fittingSize(const std::vector<QSize>& sizes, int spacing, int lineSpacing, int maxWidth);

    FlowLayout(int spacing, int lineSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> idealSizes() const;

    int spacing_;
    int lineSpacing_;
    QList<QLayoutItem*> items_;
};

} // namespace sayloft
