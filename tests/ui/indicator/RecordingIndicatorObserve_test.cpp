// The indicator observing a dictation controller: driven by its flashes.
#include "ui/indicator/RecordingIndicator.h"

#include "pipeline/DictationController.h"
#include "support/FakeClock.h"
#include "ui/indicator/RecordingIndicatorContent.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::FakeClock;
using testing::processEvents;

class RecordingIndicatorObserveTest : public ::testing::Test {
protected:
    FakeClock clock;
    DictationController controller { DictationController::Services {} };
};

TEST_F(RecordingIndicatorObserveTest, EachChangeIsShownAfterwardsAndABurstEndsInTheNewest)
{
    RecordingIndicator hud;
    hud.observe(controller);
    processEvents();
    EXPECT_EQ(hud.panel(), nullptr); // setting up the observation shows nothing

    controller.flash(DictationTexts::noMicrophoneAudio, 6);
    EXPECT_EQ(hud.panel(), nullptr); // queued, not inside the controller's change
    processEvents();
    ASSERT_NE(hud.panel(), nullptr);
    EXPECT_EQ(hud.content()->text(), DictationTexts::noMicrophoneAudio);

    controller.flash(DictationTexts::typing, 0.45);
    controller.flash(DictationTexts::copied, 8);
    processEvents();
    EXPECT_EQ(hud.content()->text(), RecordingIndicatorTexts::pasteHint);
    EXPECT_TRUE(hud.panel()->isVisible());

    clock.advance(8.1); // the flash clears to idle
    EXPECT_TRUE(controller.status().is(DictationStatus::Kind::idle));
    processEvents();
    EXPECT_FALSE(hud.panel()->isVisible());
}

TEST_F(RecordingIndicatorObserveTest, AnIndicatorGoneBeforeTheControllerIsNotCalled)
{
    {
        RecordingIndicator hud;
        hud.observe(controller);
        controller.flash(DictationTexts::noMicrophoneAudio, 6);
    }
    processEvents(); // the queued call finds no indicator
    controller.flash(DictationTexts::copied, 8);
    processEvents();
    SUCCEED();
}

} // namespace
} // namespace sayloft
