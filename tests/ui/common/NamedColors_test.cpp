/*
 * Checks that the named colours are worked out from the application palette at each resolve call,
 * so one colour object gives different values after a palette change.
 */
#include "ui/common/NamedColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(NamedColors, FollowTheAppearanceWithoutBeingRecreated)
{
    // The palette is shared by the whole test process, so it is put back at the end. The checks
    // are EXPECT, which carry on after a failure and still reach that line.
    const QPalette saved = QGuiApplication::palette();
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);

    QGuiApplication::setPalette(light);
    EXPECT_EQ(NamedColors::updateReady.resolve(), QColor::fromRgbF(0.5f, 0.27f, 0.02f));
    EXPECT_EQ(NamedColors::scoreStrong.resolve(), QColor::fromRgbF(0.08f, 0.39f, 0.27f));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(NamedColors::updateReady.resolve(), QColor::fromRgbF(1.0f, 0.7f, 0.34f));
    EXPECT_EQ(NamedColors::scoreNeedsWork.resolve(), QColor::fromRgbF(1.0f, 0.5f, 0.5f));
    // Both names refer to one object, so changing either changes both.
    EXPECT_EQ(&NamedColors::scoreWorthReviewing, &NamedColors::updateReady);
    EXPECT_STREQ(NamedColors::scoreStrong.name, "Sayloft.ScoreStrong");
    QGuiApplication::setPalette(saved);
}

} // namespace
} // namespace sayloft
