// The tray window's updates column and update-ready card on the desktop rig, in every update
// state, light and dark, saved as screenshots; what each shows is checked on the real widgets.
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "services/updates/UpdateReadyTexts.h"
#include "services/updates/UpdaterModel.h"
#include "ui/tray/TrayWindowContent.h"
#include "ui/tray/TrayWindowContentModel.h"
#include "ui/tray/TrayWindow.h"
#include "ui/tray/UpdateColumn.h"
#include "ui/tray/UpdateReadyCard.h"
#include "ui/tray/UpdateTexts.h"

#include "support/FakeClock.h"
#include "support/FakeDesktopNotifications.h"
#include "support/FakePackageUpdates.h"
#include "support/TempHome.h"
#include "TextTarget.h"
#include "desktop/DarkPalette.h"
#include "desktop/DesktopRig.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::onRig;
using testing::pumpFor;
using testing::pumpUntil;
using State = UpdatePresentationState;

// One window and one model serve all fourteen passes, seven states in two palettes. Each pass sets
// the state, opens the window, checks the widgets, saves a picture and hides the window again, so
// what a pass leaves set is the starting point of the next.
TEST(UpdatesSectionDesktopTest, EveryStateInLightAndDark)
{
    if (!onRig())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    testing::TempHome home;
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    AppSettings settings(defaults, [](bool) {});
    settings.setOnboardingFinished(true);
    CorrectionsDictionary dictionary(defaults);
    HistoryStore history(defaults);
    testing::FakePackageUpdates packages;
    testing::FakeDesktopNotifications notifications;
    UpdaterModel updates(defaults, packages, notifications, UpdaterModel::Config { "sayloft", true, home.dataHome() + "/Sayloft", {} });
    packages.answer("probe");
    packages.answer("refresh");
    packages.answer("find");

    TrayWindowContentModel::Hooks hooks;
    hooks.record = [](SupportDiagnostics::Event) {};
    TrayWindowContentModel model(settings, history, hooks);
    TrayWindow window(model, dictionary);
    int betaNotesOpened = 0;
    // Counts through a reference, so the click at the very end can be checked against the number
    // of calls.
    window.content().showUpdates(updates, [&] { ++betaNotesOpened; });
    // Taken after `showUpdates` and dereferenced without a null check, so the column and the card
    // must exist by now.
    UpdateColumn& column = *window.content().updateColumn();
    UpdateReadyCard& card = *window.content().updateReadyCard();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Stands in for the tray icon near the top right corner. On an available area 1920 wide that
    // starts at 0, `right()` is 1919, so the icon covers x 1859 to 1880.
    const QRect icon(screen.right() - 60, screen.top(), 22, 22);

    struct Shot {
        const char* name;
        State state;
        bool canCheck;
        QString row; // the state line or the button's text; empty: neither
        // Chooses which widget `row` is compared with: the button when true, the state line when
        // false.
        bool buttonRow;
    };
    const std::vector<Shot> shots {
        { "current", State::current(), true, UpdateTexts::checkForUpdates, true },
        { "current-cannot-check", State::current(), false, UpdateTexts::checkForUpdates, true },
        { "checking", State::checking(), true, UpdateTexts::checking, false },
        { "ready", State::ready("0.2.0"), true, {}, false },
        { "installing", State::installing("0.2.0"), true, UpdateTexts::installing, false },
        { "updated", State::updated("0.2.0"), true, "Updated to 0.2.0", false },
        { "error", State::error("No network connection."), true, UpdateTexts::tryAgain, true },
    };
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? desktoptest::darkPalette() : QPalette(QColor(239, 239, 239)));
        for (const Shot& shot : shots) {
            SCOPED_TRACE(shot.name);
            // Only "current-cannot-check" passes false here. It expects the same button text as
            // "current", but with the button disabled.
            packages.setReachable(shot.canCheck);
            updates.setPresentation(shot.state);
            window.present(icon);
            // An assertion, not an expectation: a window that never reached the screen would make
            // the checks and the screenshot below meaningless.
            ASSERT_TRUE(pumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5));
            // "Updated to …" turns into nothing to report when the window closes: set it again
            // once the window is up.
            updates.setPresentation(shot.state);
            // Gives layout and painting time to settle before widgets are read and pixels grabbed.
            pumpFor(0.3);
            EXPECT_EQ(card.isVisible(), shot.state.is(State::Kind::ready));
            EXPECT_EQ(column.checkButton()->isVisible(), shot.buttonRow);
            if (shot.buttonRow) {
                EXPECT_EQ(column.checkButton()->text(), shot.row);
                EXPECT_EQ(column.checkButton()->isEnabled(), shot.canCheck);
            } else {
                // For "ready" the row is empty, so the state line must be hidden: the card speaks
                // in its place.
                EXPECT_EQ(column.stateLine()->isVisible(), !shot.row.isEmpty());
                if (!shot.row.isEmpty()) {
                    EXPECT_EQ(column.stateLine()->text(), shot.row);
                }
            }
            EXPECT_TRUE(column.betaNotesButton()->isVisible()) << "this build is a pre-release";
            if (shot.state.is(State::Kind::ready)) {
                // Only the end is compared, which leaves open what stands before the arrow.
                EXPECT_TRUE(column.versionLine()->text().endsWith("\u2192 v0.2.0"));
                EXPECT_EQ(card.bodyLabel()->text(), UpdateReadyTexts::cardBody(updates.route(), "0.2.0"));
                // The card must fill the content between its two margins, with one pixel allowed
                // for rounding. A content 360 wide with margins of 16 would ask for at least 327.
                EXPECT_GE(card.width(), TrayWindowContent::width - 2 * TrayWindowContent::margin - 1) << "full width";
            }
            const QRect frame = window.frameGeometry();
            // Window id 0 means the whole screen, so the frame is cut out of what was really
            // displayed, not rendered afresh from the widgets.
            const QImage image = QGuiApplication::primaryScreen()
                                     ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                                     .toImage();
            // State and palette both go into the name, as in updates-ready-dark.png, so no pass
            // overwrites another's picture.
            EXPECT_TRUE(image.save(QStringLiteral("%1/updates-%2-%3.png").arg(artifactsDir("updates"), shot.name, dark ? "dark" : "light")));
            // The next pass has to open the window again, and the short pump lets the hiding take
            // effect first.
            window.hide();
            pumpFor(0.1);
        }
    }
    // The window is hidden by now, but `click()` works without a visible button. A count of
    // exactly 1 also shows that no pass above set off the callback.
    column.betaNotesButton()->click();
    EXPECT_EQ(betaNotesOpened, 1);
}

} // namespace
} // namespace sayloft
