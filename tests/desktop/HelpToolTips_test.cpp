// Help tooltips on the desktop rig, shown by a real pointer resting on the control: the tray
// window's cleanup "?" (all three levels) wrapped at a readable width, and the settings window's
// cleanup picker, whose help follows the level chosen, even while it is on the screen. Each
// tooltip is saved as a screenshot.
#include "platform/AudioCaptureDevice.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "services/support/SupportDiagnostics.h"
#include "services/support/SupportReport.h"
#include "ui/common/CleanupLevelHelp.h"
#include "ui/common/ReadableToolTips.h"
#include "ui/common/TrayWindowTexts.h"
#include "ui/settings/SettingsGeneralTab.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/tray/TrayWindow.h"
#include "ui/tray/TrayWindowContent.h"
#include "ui/tray/TrayWindowContentModel.h"

#include "desktop/DesktopRig.h"
#include "desktop/XInput.h"
#include "support/TempHome.h"
#include "TextTarget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::centreOf;
using desktoptest::onRig;
using desktoptest::XInput;
using testing::pumpFor;
using testing::pumpUntil;

// The tooltip on the screen now, or nullptr.
QLabel* shownTip()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

// Saves the part of the screen holding `window` and the tooltip.
void shot(const QWidget& window, const QLabel& tip, const QString& name)
{
    pumpUntil([&] { return tip.windowHandle() && tip.windowHandle()->isExposed(); }, 3);
    pumpFor(0.3); // drawn
    const QRect area = window.frameGeometry().united(tip.frameGeometry()).adjusted(-8, -8, 8, 8);
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    EXPECT_TRUE(image.save(QStringLiteral("%1/%2.png").arg(artifactsDir("tooltips"), name)));
}

// No line of the shown tooltip is wider than about 50 characters of its font.
void expectReadableWidth(const QLabel& tip)
{
    const int limit = QFontMetrics(tip.font()).averageCharWidth() * (ReadableToolTips::lineLength + 12);
    EXPECT_LE(tip.width(), limit) << tip.width() << " px for: " << tip.text().toStdString();
    EXPECT_GT(tip.width(), limit / 4);
}

class HelpToolTipsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onRig())
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        ASSERT_TRUE(x.ok());
        ReadableToolTips::install(*qApp);
    }
    // Rests the pointer on `w` until its tooltip shows (moving off first, so it is a new hover).
    QLabel* hoverOver(const QWidget* w)
    {
        x.hover(w->window()->frameGeometry().bottomRight() + QPoint(40, 40));
        pumpUntil([] { return shownTip() == nullptr; }, 3);
        // Arriving, then resting a few pixels on: a hand never arrives in one motion, and Qt
        // starts its tooltip wait on a motion inside the widget.
        x.hover(centreOf(w));
        x.hover(centreOf(w) + QPoint(4, 0));
        QLabel* tip = nullptr;
        pumpUntil([&] { return (tip = shownTip()) != nullptr; }, 5);
        return tip;
    }

    testing::TempHome home;
    SettingsFile defaults { home.configHome() + "/sayloft/defaults.json" };
    AppSettings settings { defaults, [](bool) {} };
    HistoryStore history { defaults };
    CorrectionsDictionary dictionary { defaults };
    XInput x { XInput::Pauses { .afterClick = 0.2, .afterTap = 0.15 } };
};

TEST_F(HelpToolTipsTest, TheTrayWindowsCleanupHelpWrapsAtAReadableWidth)
{
    TrayWindowContentModel::Hooks hooks;
    hooks.record = [](SupportDiagnostics::Event) {};
    TrayWindowContentModel model(settings, history, hooks);
    TrayWindow window(model, dictionary);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.present(QRect(screen.right() - 60, screen.top(), 22, 22));
    ASSERT_TRUE(pumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed() && window.isActiveWindow(); }, 5));

    QWidget* help = nullptr;
    for (QWidget* w : window.content().findChildren<QWidget*>())
        if (w->accessibleName() == CleanupLevelHelp::allLevels())
            help = w;
    ASSERT_NE(help, nullptr);
    QLabel* tip = hoverOver(help);
    ASSERT_NE(tip, nullptr) << "no tooltip over the cleanup help";
    EXPECT_EQ(tip->text(), ReadableToolTips::wrapped(CleanupLevelHelp::allLevels()));
    EXPECT_EQ(help->toolTip(), CleanupLevelHelp::allLevels()) << "the widget keeps its whole text";
    expectReadableWidth(*tip);
    shot(window, *tip, "tray-cleanup-help");
    window.hide();
}

TEST_F(HelpToolTipsTest, TheSettingsCleanupHelpFollowsTheLevelEvenWhileShown)
{
    SupportDiagnostics log((home.dataHome() + "/log").toStdString());
    QObject context;
    SupportReport report(log, &context);
    SettingsHooks hooks;
    hooks.postGranted = [] { return true; };
    hooks.accessibilityGranted = [] { return true; };
    SettingsWindow window(settings, history, dictionary, AudioSystem::shared(), report, hooks);
    window.move(40, 40);
    window.present();
    ASSERT_TRUE(pumpUntil([&] { return window.isActiveWindow(); }, 5));
    QComboBox* picker = window.general().cleanupPicker();
    for (QWidget* p = picker->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
            scroll->ensureWidgetVisible(picker, 20, 20);
            break;
        }
    pumpFor(0.3);

    // Tidy, the first level.
    QLabel* tip = hoverOver(picker);
    ASSERT_NE(tip, nullptr) << "no tooltip over the cleanup picker";
    EXPECT_EQ(tip->text(), ReadableToolTips::wrapped(TrayWindowTexts::tidyHelp));
    expectReadableWidth(*tip);
    shot(window, *tip, "settings-cleanup-help-tidy");

    // Format chosen elsewhere (the tray window) while the help is on the screen: it follows.
    settings.setCleanupLevel(CleanupLevel::format);
    EXPECT_TRUE(pumpUntil([&] { return (tip = shownTip()) && tip->text() == ReadableToolTips::wrapped(TrayWindowTexts::formatHelp); }, 3))
        << (tip ? tip->text().toStdString() : "no tooltip");
    if (tip)
        shot(window, *tip, "settings-cleanup-help-format");

    // Off chosen in the picker with the keyboard, then the pointer rests on it again.
    picker->setFocus(Qt::TabFocusReason);
    x.tap(XK_Home);
    ASSERT_TRUE(pumpUntil([&] { return settings.cleanupLevel() == CleanupLevel::none; }, 3));
    tip = hoverOver(picker);
    ASSERT_NE(tip, nullptr) << "no tooltip over the cleanup picker at Off";
    EXPECT_EQ(tip->text(), ReadableToolTips::wrapped(TrayWindowTexts::offHelp));
    shot(window, *tip, "settings-cleanup-help-off");
}

} // namespace
} // namespace sayloft
