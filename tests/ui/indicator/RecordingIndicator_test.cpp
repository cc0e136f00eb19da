/*
 * Checks the indicator from its window arithmetic to its lifetime. fittedSize() and topCentre()
 * are static and get invented sizes and screens, so the results don't depend on the display the
 * tests run on. The lifecycle tests feed statuses to update(): one that maps to a phase creates
 * the window if there is none, shows it and starts a follow timer, and one that maps to nothing
 * hides it and stops the timer. The window and its last phase survive hiding. FakeClock replaces
 * real time, so the tests can count pending timers and move time on without waiting.
 */
#include "ui/indicator/RecordingIndicator.h"

#include "support/FakeClock.h"
#include "ui/indicator/RecordingIndicatorContent.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Kind = RecordingIndicatorPhase::Kind;
using testing::FakeClock;
using Area = RecordingIndicator::ScreenArea;

TEST(RecordingIndicatorTest, WindowSizeIsThePillPlusAMarginAndNeverSmallerThan120By36)
{
    struct Case {
        QSize fitting;
        QSize expected;
    };
    // fittedSize() adds 4 to the width and 2 to the height, then raises each side on its own to at
    // least 120 and 36. 116 x 34 lands exactly on the minimum, 117 x 35 is just past it at 121 x
    // 37, and 200 x 10 becomes 204 x 36 with only the height raised.
    const Case cases[] = {
        { { 100, 20 }, { 120, 36 } },
        { { 116, 34 }, { 120, 36 } },
        { { 117, 35 }, { 121, 37 } },
        { { 200, 10 }, { 204, 36 } },
        { { 10, 40 }, { 120, 42 } },
        { { 0, 0 }, { 120, 36 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingIndicator::fittedSize(c.fitting), c.expected) << c.fitting.width() << "x" << c.fitting.height();
}

TEST(RecordingIndicatorTest, PlacedAtTheTopCentreOfTheScreenUnderThePointer)
{
    // The first rectangle is the whole screen, the second the part that panels leave free. The
    // window goes 12 below the top of the free part, so y is 30 + 12 = 42, and x is (1920 - 200) /
    // 2 = 860.
    const Area left { { 0, 0, 1920, 1080 }, { 0, 30, 1920, 1050 } }; // a top panel 30 high
    // Its left edge counts in the result: x is 1920 + (1280 - 200) / 2 = 2460, and y is 0 + 12.
    const Area right { { 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 } };
    const std::vector<Area> both { left, right };
    const QSize window(200, 40);
    struct Case {
        const char* name;
        std::vector<Area> screens;
        std::optional<Area> primary;
        QPoint pointer;
        std::optional<QPoint> expected;
    };
    // A pointer at x 1920 belongs to the second screen and one at 1919 to the first, so
    // neighbouring screens don't overlap. The row with the pointer off every screen makes right
    // the primary, which shows that the fallback is not simply the first in the list. With neither
    // screens nor a primary there is no position. In the odd case (1001 - 200) / 2 is 400.5 and is
    // cut to 400.
    const Case cases[] = {
        { "pointer on the first screen", both, left, { 500, 500 }, QPoint(860, 42) },
        { "pointer on the second screen", both, left, { 2500, 10 }, QPoint(2460, 12) },
        { "left edge of the second screen counts as inside", both, left, { 1920, 0 }, QPoint(2460, 12) },
        { "right edge of the first screen is the second", both, left, { 1919, 0 }, QPoint(860, 42) },
        { "pointer off every screen: the primary", both, right, { -50, 5000 }, QPoint(2460, 12) },
        { "second screen unplugged: the pointer's old place falls back", { left }, left, { 2500, 10 },
            QPoint(860, 42) },
        { "no screen at all", {}, std::nullopt, { 0, 0 }, std::nullopt },
        { "an odd width centres to the left", { Area { { 0, 0, 1001, 800 }, { 0, 0, 1001, 800 } } }, std::nullopt,
            { 1, 1 }, QPoint(400, 12) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingIndicator::topCentre(c.screens, c.primary, c.pointer, window), c.expected) << c.name;
}

class RecordingIndicatorLifecycle : public ::testing::Test {
protected:
    // Declared before hud, so the fake clock is in place before the indicator is built and is
    // still there when it is destroyed.
    FakeClock clock;
    RecordingIndicator hud;
};

TEST_F(RecordingIndicatorLifecycle, IdleBeforeAnyRecordingCreatesNothing)
{
    // Neither status maps to a phase. The window is created on first need, and a request to hide
    // is no such need.
    hud.update(DictationStatus::idle(), false);
    hud.update(DictationStatus::message(DictationTexts::stuck), false);
    EXPECT_EQ(hud.panel(), nullptr);
    EXPECT_FALSE(hud.following());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(RecordingIndicatorLifecycle, OneWindowAndOneFollowTimerThroughShowsAndHides)
{
    hud.update(DictationStatus::recording(), false);
    // Kept for comparison: changing the phase, hiding and showing again must all reuse this
    // window.
    QWidget* panel = hud.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(hud.content()->text(), RecordingIndicatorTexts::starting);
    EXPECT_TRUE(hud.following());
    EXPECT_EQ(clock.pendingTimers(), 1u);

    // The microphone comes up: the same window says so.
    hud.update(DictationStatus::recording(), true);
    EXPECT_EQ(hud.panel(), panel);
    EXPECT_EQ(hud.content()->text(), RecordingIndicatorTexts::listening);
    EXPECT_EQ(clock.pendingTimers(), 1u);

    // The follow timer keeps going, one tick at a time.
    clock.advance(0.1);
    // Whatever ran during the 0.1 seconds, one timer is pending afterwards. Zero would mean that
    // following has stopped, two that ticks pile up.
    EXPECT_EQ(clock.pendingTimers(), 1u);
    EXPECT_TRUE(panel->isVisible());

    // Hiding has to cancel the pending tick itself. The count must fall to 0 without the clock
    // moving, rather than the tick firing later on a hidden window.
    hud.update(DictationStatus::idle(), true);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(hud.following());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_EQ(hud.content()->text(), RecordingIndicatorTexts::listening); // the phase stays while hidden

    hud.update(DictationStatus::transcribing(), false);
    EXPECT_EQ(hud.panel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(hud.content()->text(), RecordingIndicatorTexts::cleaningUp);
    EXPECT_EQ(clock.pendingTimers(), 1u);
}

TEST_F(RecordingIndicatorLifecycle, TheWindowNeverTakesFocusOrInput)
{
    hud.update(DictationStatus::recording(), true);
    QWidget* panel = hud.panel();
    ASSERT_NE(panel, nullptr);
    // Showing the indicator must leave the user's current window in charge: these flags refuse the
    // keyboard focus and let clicks through to whatever lies beneath, and WA_ShowWithoutActivating
    // keeps show() from activating the window.
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    // On X11 this takes the window out of the window manager's hands, so it is not moved or
    // decorated by it.
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(panel->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(RecordingIndicatorLifecycle, NewestStatusWinsAndAnEqualNoticeDoesNotRedraw)
{
    // A burst faster than any animation: only the last one shows.
    hud.update(DictationStatus::recording(), false);
    hud.update(DictationStatus::recording(), true);
    hud.update(DictationStatus::transcribing(), true);
    hud.update(DictationStatus::message(DictationTexts::typing), true);
    hud.update(DictationStatus::message(DictationTexts::copied), true);
    EXPECT_EQ(hud.content()->text(), RecordingIndicatorTexts::pasteHint);

    // Attached after the burst, so only the notices below are counted. The second equals the first
    // and leaves the count at 1.
    QSignalSpy changed(&hud.model(), &RecordingIndicatorModel::phaseChanged);
    hud.update(DictationStatus::message(DictationTexts::noMicrophoneAudio), false);
    const QSize size = hud.panel()->size();
    hud.update(DictationStatus::message(DictationTexts::noMicrophoneAudio), false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(hud.panel()->isVisible());
    EXPECT_EQ(hud.content()->text(), DictationTexts::noMicrophoneAudio); // word for word
    EXPECT_EQ(hud.panel()->size(), size);
    // The size has to fit the text now shown, not one from the burst, so it is compared with a
    // fresh calculation from the current size hint.
    EXPECT_EQ(hud.panel()->size(), RecordingIndicator::fittedSize(hud.content()->sizeHint()));

    // A flash the indicator does not show replaces one it does: hidden, not left behind.
    hud.update(DictationStatus::message(DictationTexts::stuck), false);
    EXPECT_FALSE(hud.panel()->isVisible());
}

TEST_F(RecordingIndicatorLifecycle, ATickAfterTheIndicatorIsGoneDoesNothing)
{
    {
        // A recording status starts the follow timer, and the scope then ends with that timer
        // never stopped by a hide.
        RecordingIndicator shortLived;
        shortLived.update(DictationStatus::recording(), true);
    }
    clock.advance(0.1); // would touch the destroyed indicator if the tick held it strongly
    SUCCEED();
}

} // namespace
} // namespace sayloft
