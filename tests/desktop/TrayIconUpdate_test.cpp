// A downloaded update on the real tray (trayer) and a real packagekitd (its dummy backend, whose
// fixed update list holds "powertop"): the icon gains its amber dot and halo after one expanding
// ring, its spoken label says the update is ready, and quitting installs it through PackageKit
// before the process ends. Screenshots of the icon, before, during the ring and after, are saved
// enlarged.
#include "app/QuitInstall.h"
#include "pipeline/DictationController.h"
#include "platform/packagekit/PackageKitUpdates.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/updates/UpdaterModel.h"
#include "ui/tray/TrayIcon.h"
#include "ui/tray/TrayUpdateMark.h"

#include "support/FakeDesktopNotifications.h"
#include "support/TempHome.h"
#include "TextTarget.h"
#include "desktop/DesktopRig.h"
#include "desktop/PackageKitRig.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <iostream>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::onRig;
using testing::pumpUntil;

// The icon as the tray shows it.
QImage grabIcon(const TrayIcon& icon)
{
    const QRect at = icon.geometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
}

// Pixels of an amber hue: red well above blue, green between them.
int amberPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() - c.blue() > 60 && c.green() < c.red() && c.green() > c.blue();
        }
    }
    return n;
}

void save(const QImage& image, const QString& name)
{
    EXPECT_TRUE(image.scaled(image.size() * 8, Qt::KeepAspectRatio, Qt::FastTransformation)
                    .save(QStringLiteral("%1/tray-icon-%2.png").arg(artifactsDir("tray"), name)));
}

TEST(TrayIconUpdateDesktopTest, ADownloadedUpdateMarksTheIconAndInstallsThroughPackageKitWhenSayloftQuits)
{
    if (!onRig())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    desktoptest::PackageKitRig rig;
    const QString why = rig.start();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    if (!rig.ownDaemon())
        GTEST_SKIP() << "a PackageKit with its own backend already runs here";

    testing::TempHome home;
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    AppSettings settings(defaults, [](bool) {});
    PackageKitUpdates packages(QDBusConnection::systemBus());
    testing::FakeDesktopNotifications notifications;
    // The dummy backend's update list is fixed: follow its "powertop".
    UpdaterModel updates(defaults, packages, notifications, UpdaterModel::Config { "powertop", true, home.dataHome() + "/Sayloft", {} });
    DictationController dictation { DictationController::Services {} };
    TrayIcon icon(dictation, settings, updates);

    // Taken in by the tray at the top right.
    ASSERT_TRUE(pumpUntil([&] { return icon.geometry().isValid() && icon.geometry().left() > 0; }, 10));
    pumpUntil([] { return false; }, 0.3);
    const QImage before = grabIcon(icon);
    save(before, "plain");
    EXPECT_EQ(amberPixels(before), 0);
    EXPECT_EQ(icon.spokenLabel(), "Sayloft, ready");

    // The launch cycle finds and downloads the update; the ring runs as it becomes ready.
    ASSERT_TRUE(pumpUntil([&] { return updates.presentation().is(UpdatePresentationState::Kind::ready); }, 60))
        << "presentation kind " << static_cast<int>(updates.presentation().kind) << " " << updates.presentation().value.toStdString();
    EXPECT_EQ(icon.spokenLabel(), "Sayloft, ready, update ready to install");
    ASSERT_TRUE(icon.ringFrame().has_value());
    ASSERT_TRUE(pumpUntil([&] { return icon.ringFrame().value_or(0) >= 2 || !icon.ringFrame(); }, 2));
    save(grabIcon(icon), "ring");
    ASSERT_TRUE(pumpUntil([&] { return !icon.ringFrame(); }, 3)) << "the ring runs once";
    pumpUntil([] { return false; }, 0.3);
    const QImage marked = grabIcon(icon);
    save(marked, "update-ready");
    // The dot: a patch of amber in the icon's top right quarter.
    const QImage corner = marked.copy(marked.width() / 2, 0, marked.width() / 2, marked.height() / 2);
    EXPECT_GE(amberPixels(corner), 4) << "the update's dot";

    // Quitting: the event loop ends, the pending update installs through PackageKit, then the process may end.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    bool hidden = false;
    QElapsedTimer took;
    took.start();
    ASSERT_EQ(updates.route(), UpdateInstallRoute::atQuit) << "root may install without a password";
    const auto outcome = QuitInstall::run(updates, [&] {
        hidden = true;
        icon.hide();
    });
    EXPECT_TRUE(hidden);
    EXPECT_EQ(outcome, UpdaterModel::QuitOutcome::installed) << "the dummy backend installs";
    EXPECT_LT(took.elapsed(), UpdaterModel::quitInstallLimitSeconds * 1000 + 6000) << "the quit never waits past its limit";
    EXPECT_FALSE(updates.hasPendingUpdate());
    std::cerr << "install at quit took " << took.elapsed() << " ms\n";
}

} // namespace
} // namespace sayloft
