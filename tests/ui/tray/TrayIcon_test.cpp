// The tray icon following the update driver: the spoken label's suffix, the ring's one run when
// an update becomes ready, and the marked looks drawn once and handed out again.
#include "ui/tray/TrayIcon.h"

#include "pipeline/DictationController.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/updates/UpdaterModel.h"
#include "ui/tray/TrayIconPresentation.h"
#include "ui/common/TraySymbol.h"
#include "ui/tray/TrayUpdateMark.h"

#include "support/FakeClock.h"
#include "support/FakeDesktopNotifications.h"
#include "support/FakePackageUpdates.h"
#include "support/TempHome.h"

#include <QImage>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using State = UpdatePresentationState;

// Follows an update state to what the tray shows for it: the label's suffix, the ring's frame and
// the picture. Tables and end values check the functions that turn a state or a frame number into
// text and sizes. The icon itself is tested by pushing states into the update model and comparing
// the cache keys of its pictures, with the event loop turning until the ring's run is over. The
// last test reads single pixels to find the dot and the halo.
TEST(TrayIconPresentationTest, UpdateSuffixAndReadyVersionPerUpdateState)
{
    struct Case {
        State state;
        QString suffix;
        std::optional<QString> ready;
    };
    // Installing carries a version too, yet gives no ready version: the optional is filled for the
    // ready state alone, while the suffix is filled for both.
    const Case cases[] = {
        { State::ready("1.2"), ", update ready to install", "1.2" },
        { State::installing("1.2"), ", installing update", std::nullopt },
        { State::updated("1.2"), "", std::nullopt },
        { State::error("Updates are unavailable right now."), "", std::nullopt },
        { State::current(), "", std::nullopt },
        { State::checking(), "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state.kind));
        EXPECT_EQ(TrayIconPresentation::updateSuffix(c.state), c.suffix);
        EXPECT_EQ(TrayIconPresentation::readyVersion(c.state), c.ready);
    }
}

TEST(TrayUpdateMarkTest, TheRingGrowsFromTheHaloAndFadesOutEasedOut)
{
    const auto first = TrayUpdateMark::ring(0);
    const auto last = TrayUpdateMark::ring(TrayUpdateMark::ringFrames - 1);
    // The last frame has index ringFrames - 1, so progress has to be measured against that number.
    // Measured against ringFrames, the run would stop short of 1.45 and leave a trace of opacity.
    EXPECT_DOUBLE_EQ(first.scale, 0.72);
    EXPECT_DOUBLE_EQ(first.opacity, 0.9);
    EXPECT_DOUBLE_EQ(last.scale, 1.45);
    EXPECT_DOUBLE_EQ(last.opacity, 0.0);
    // Eased out: the first half of the run covers more than half of the growth.
    EXPECT_GT(TrayUpdateMark::ring(TrayUpdateMark::ringFrames / 2).scale, (0.72 + 1.45) / 2);
}

// The declaration order is part of the set-up: home comes before defaults, which needs its path,
// and packages and notifications come before updates, which is given both.
class TrayIconTest : public ::testing::Test {
protected:
    TrayIconTest()
        : defaults(home.configHome() + "/sayloft/defaults.json"), settings(defaults, [](bool) {}),
          updates(defaults, packages, notifications, UpdaterModel::Config { "sayloft", true, home.dataHome() + "/Sayloft", {} })
    {
        packages.answer("probe");
        packages.answer("refresh");
        packages.answer("find");
    }
    testing::TempHome home;
    testing::FakeClock clock;
    SettingsFile defaults;
    AppSettings settings;
    testing::FakePackageUpdates packages;
    testing::FakeDesktopNotifications notifications;
    UpdaterModel updates;
    // The controller gets a default Services value and no test here starts a dictation, so the
    // first part of the spoken label stays at ready.
    DictationController dictation { DictationController::Services {} };
};

TEST_F(TrayIconTest, AReadyUpdateAddsToTheLabelAndRunsTheRingOnce)
{
    TrayIcon icon(dictation, settings, updates);
    EXPECT_EQ(icon.spokenLabel(), "Sayloft, ready");
    // The frame is an optional, so this asks whether no run is going on. Frame 0 is a value and
    // would count as true.
    EXPECT_FALSE(icon.ringFrame());
    // QIcon's cache key is shared by copies of one icon and differs between icons made separately.
    // Equal keys further down therefore prove that a look was handed out again and not redrawn.
    const qint64 plain = icon.icon().cacheKey();

    updates.setPresentation(State::ready("1.2"));
    EXPECT_EQ(icon.spokenLabel(), "Sayloft, ready, update ready to install");
    // Read before any events are processed, so the run can't have moved past its first frame.
    ASSERT_EQ(icon.ringFrame(), 0) << "the ring starts when the update becomes ready";
    const qint64 ringStart = icon.icon().cacheKey();
    EXPECT_NE(ringStart, plain);
    ASSERT_TRUE(testing::processEventsUntil([&] { return !icon.ringFrame(); }, 3)) << "the ring's run ends";
    // The look that stays after the run is a third one, neither the plain icon nor a ring frame.
    const qint64 marked = icon.icon().cacheKey();
    EXPECT_NE(marked, plain);
    EXPECT_NE(marked, ringStart);

    // The same version again changes nothing; a newer one runs the ring again, from frames drawn before.
    updates.setPresentation(State::checking());
    // Leaving the ready state drops the mark at once and brings back the very icon from the start.
    EXPECT_EQ(icon.icon().cacheKey(), plain);
    EXPECT_EQ(icon.spokenLabel(), "Sayloft, ready");
    updates.setPresentation(State::ready("1.3"));
    EXPECT_EQ(icon.ringFrame(), 0);
    // The version changed from 1.2 to 1.3 but the picture did not, so the version is no part of
    // what decides which drawing is reused.
    EXPECT_EQ(icon.icon().cacheKey(), ringStart) << "each frame is drawn once";
    ASSERT_TRUE(testing::processEventsUntil([&] { return !icon.ringFrame(); }, 3));
    EXPECT_EQ(icon.icon().cacheKey(), marked);

    updates.setPresentation(State::installing("1.3"));
    EXPECT_EQ(icon.spokenLabel(), "Sayloft, ready, installing update");
    EXPECT_EQ(icon.icon().cacheKey(), plain) << "no halo, ring or dot while installing";
}

TEST(TrayUpdateMarkTest, TheMarksAreDrawnInTheUpdateColourAroundTheSymbol)
{
    const QColor amber(255, 179, 87);
    const QColor black(Qt::black);
    const QString symbol = QStringLiteral("text.bubble.fill");
    // The plain symbol is the reference: where it is fully clear, whatever shows in the marked
    // picture comes from the marks.
    const QImage plain = TraySymbol::icon(symbol, 64, black).pixmap(64).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage marked = TrayUpdateMark::icon(symbol, 64, black, amber, std::nullopt).pixmap(64).toImage().convertToFormat(QImage::Format_ARGB32);
    // The dot at the top right, in the update colour.
    const QColor dot = marked.pixelColor(64 - 9, 9);
    EXPECT_EQ(dot.red(), amber.red());
    EXPECT_EQ(dot.green(), amber.green());
    EXPECT_EQ(dot.alpha(), 255);
    // The halo: faint amber where the plain symbol leaves the icon clear.
    int halo = 0, clear = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Skips even faintly covered pixels, so the symbol's soft edges are not taken for
            // halo.
            if (plain.pixelColor(x, y).alpha() != 0)
                continue;
            ++clear;
            const QColor c = marked.pixelColor(x, y);
            // Adds 1 for a pixel with an alpha of 1 to 99 that has more red than blue, as amber
            // does with 255 against 87. The upper limit keeps the solid dot out of the count.
            halo += c.alpha() > 0 && c.alpha() < 100 && c.red() > c.blue();
        }
    }
    // A share and not a fixed number, so it follows the symbol's shape: with 3000 clear pixels,
    // more than 1000 must be tinted.
    EXPECT_GT(halo, clear / 3) << halo << " of " << clear;
    // A ring frame adds a stronger amber line outside the halo's fill.
    const QImage ringed = TrayUpdateMark::icon(symbol, 64, black, amber, 3).pixmap(64).toImage();
    EXPECT_NE(ringed, marked);
}

} // namespace
} // namespace sayloft
