// Pickers in a scrolling page take the wheel only with the focus; otherwise the page scrolls.
#include "ui/common/WheelNeedsFocus.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

// One wheel notch down (an angle of 120 units) over the middle of the widget, with the matching
// global position.
QWheelEvent wheelDown(QWidget* over)
{
    const QPointF at = QPointF(over->width() / 2.0, over->height() / 2.0);
    return QWheelEvent(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
}

TEST(WheelNeedsFocusTest, APickerWithoutFocusPassesTheWheelToItsPage)
{
    QScrollArea page;
    page.resize(300, 150);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* picker = new QComboBox;
    picker->addItems({ "one", "two", "three" });
    layout->addWidget(picker);
    // Makes the content far taller than the 150-pixel page, so there is something to scroll.
    layout->addSpacing(800);
    page.setWidget(content);
    WheelNeedsFocus::apply(&page);
    page.show();
    // StrongFocus takes focus by Tab and click but not by wheel. With a combo box's usual
    // WheelFocus, turning the wheel over it could focus it.
    EXPECT_EQ(picker->focusPolicy(), Qt::StrongFocus);

    QWheelEvent first = wheelDown(picker);
    // Sent to the picker, not the page: the page moves because Qt passes an ignored wheel event on
    // to the parent.
    QApplication::sendEvent(picker, &first);
    EXPECT_EQ(picker->currentIndex(), 0) << "the picker did not change";
    EXPECT_GT(page.verticalScrollBar()->value(), 0) << "the page scrolled instead";

    QApplication::setActiveWindow(&page);
    picker->setFocus();
    // The half without focus has been checked by now, so this skips only the rest.
    if (!picker->hasFocus())
        GTEST_SKIP() << "this platform gives no focus";
    const int scrolled = page.verticalScrollBar()->value();
    QWheelEvent second = wheelDown(picker);
    QApplication::sendEvent(picker, &second);
    EXPECT_EQ(picker->currentIndex(), 1) << "with the focus, the picker takes the wheel";
    EXPECT_EQ(page.verticalScrollBar()->value(), scrolled);
}

} // namespace
} // namespace sayloft
