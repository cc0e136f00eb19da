// The setup window over a faked desktop: polling follows its showing, and closing it before
// the talk key works leaves the composition root trying in the background.
#include "ui/setup/FirstRunSetupWindow.h"

#include "services/settings/AppSettings.h"
#include "support/FakeClock.h"
#include "support/FakeFirstRunSetupSystem.h"
#include "support/TempHome.h"
#include "ui/setup/FirstRunSetupModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace sayloft {
namespace {

TEST(FirstRunSetupWindowTest, TheWindowGrowsWithTheTextScaleWithinTheScreen)
{
    struct Case {
        double scale;
        QSize available;
        QSize expected;
    };
    const Case cases[] = {
        { 1.0, { 1920, 1050 }, { 480, 600 } },
        { 1.25, { 1920, 1050 }, { 600, 750 } },
        { 1.5, { 1920, 1050 }, { 720, 900 } },
        // A small laptop screen: as tall as its free area less the title bar; the card scrolls.
        { 1.5, { 1366, 740 }, { 720, 692 } },
        { 1.0, { 400, 300 }, { 400, 252 } },
        { 1.0, {}, { 480, 600 } }, // no screen known
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstRunSetupWindow::contentSize(c.scale, c.available), c.expected) << c.scale << " " << c.available.height();
}

TEST(FirstRunSetupWindowTest, ClosingBeforeTheTalkKeyWorksKeepsTrying)
{
    struct Case {
        bool mic;
        bool live;
        int keptTrying;
    };
    const Case cases[] = {
        { true, true, 0 },
        { true, false, 1 },
        { false, true, 1 },
        { false, false, 1 },
    };
    for (const Case& c : cases) {
        testing::TempHome home;
        testing::FakeClock clock;
        SettingsFile defaults { home.configHome() + "/sayloft/defaults.json" };
        AppSettings settings { defaults, [](bool) {} };
        auto system = std::make_unique<testing::FakeFirstRunSetupSystem>(defaults);
        system->mic = c.mic;
        system->live = c.live;
        int keptTrying = 0;
        FirstRunSetupWindow window { std::move(system), settings, [&] { ++keptTrying; } };

        window.present();
        ASSERT_TRUE(window.isVisible());
        EXPECT_TRUE(window.model().isPolling());
        window.close();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.model().isPolling());
        EXPECT_EQ(keptTrying, c.keptTrying) << c.mic << c.live;

        window.present();
        EXPECT_TRUE(window.model().isPolling()) << "shown again, the setup polls again";
        window.close();
        EXPECT_EQ(keptTrying, 2 * c.keptTrying);
    }
}

} // namespace
} // namespace sayloft
