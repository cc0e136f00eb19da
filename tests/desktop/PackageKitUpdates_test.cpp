// The update driver against a real packagekitd (its dummy backend, whose fixed update list
// holds "powertop") on the system bus, with a notification server of the test's own on the
// session bus: a check reaches "ready", the update-ready notice is posted with its action, and
// choosing "Install and Reopen" runs PackageKit's install to its end before the relaunch.
// Where no system bus runs (a container), the test starts one, polkitd and packagekitd as root
// and stops exactly those afterwards.
#include "platform/desktop/FreedesktopNotifications.h"
#include "platform/packagekit/PackageKitUpdates.h"
#include "platform/SettingsFile.h"
#include "services/updates/UpdateReadyTexts.h"
#include "services/updates/UpdaterModel.h"

#include "support/TempHome.h"
#include "TextTarget.h"
#include "desktop/NotificationServer.h"
#include "desktop/PackageKitRig.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace sayloft {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

bool rigRunning() { return std::getenv("SAYLOFT_RIG_FIFO") != nullptr; }

using desktoptest::PackageKitRig;

TEST(PackageKitUpdatesDesktopTest, ACheckDownloadsNotifiesAndInstallAndReopenReachesPackageKit)
{
    if (!rigRunning())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    PackageKitRig rig;
    const QString why = rig.start();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    if (!rig.ownDaemon())
        GTEST_SKIP() << "a PackageKit with its own backend already runs here";

    desktoptest::NotificationServer server;
    ASSERT_TRUE(server.start()) << "the test's notification server could not take its name";

    testing::TempHome home;
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    PackageKitUpdates packages(QDBusConnection::systemBus());
    FreedesktopNotifications notifications(QDBusConnection::sessionBus());
    int relaunches = 0;
    // The dummy backend's update list is fixed: follow its "powertop".
    UpdaterModel model(defaults, packages, notifications,
        UpdaterModel::Config { "powertop", true, home.dataHome() + "/Sayloft", [&] { return ++relaunches > 0; } });

    ASSERT_TRUE(pumpUntil([&] { return model.presentation().is(UpdatePresentationState::Kind::ready) || model.canCheck(); }, 60))
        << "presentation kind " << static_cast<int>(model.presentation().kind) << " " << model.presentation().value.toStdString();
    EXPECT_EQ(model.presentation(), UpdatePresentationState::ready("1.8"));
    EXPECT_EQ(relaunches, 0) << "nothing installed unasked";
    EXPECT_FALSE(QFile::exists(home.dataHome() + "/Sayloft/" + UpdaterModel::noteFileName));

    ASSERT_TRUE(pumpUntil([&] { return !server.notices.empty(); }, 10));
    const auto& notice = server.notices.front();
    EXPECT_EQ(notice.summary, "Sayloft 1.8 is ready");
    EXPECT_EQ(model.route(), UpdateInstallRoute::atQuit) << "root may install without a password";
    EXPECT_EQ(notice.body, UpdateReadyTexts::noticeAtQuit);
    EXPECT_EQ(notice.actions.mid(0, 2), (QStringList { "SAYLOFT_INSTALL_AND_REOPEN", "Install and Reopen" }));
    EXPECT_EQ(notice.hints.value("desktop-entry").toString(), "sayloft");
    // The server has it; the key is written once its answer is back.
    EXPECT_TRUE(pumpUntil([&] { return defaults.stringValue("Sayloft.lastNotifiedUpdateVersion") == "1.8"; }, 5));

    // A user-started check while the update is ready keeps it ready.
    ASSERT_TRUE(pumpUntil([&] { return model.canCheck(); }, 10));
    model.checkForUpdates();
    EXPECT_EQ(model.presentation(), UpdatePresentationState::ready("1.8"));
    ASSERT_TRUE(pumpUntil([&] { return model.canCheck(); }, 60));
    EXPECT_EQ(model.presentation(), UpdatePresentationState::ready("1.8"));
    EXPECT_EQ(server.notices.size(), 1u) << "announced once";

    server.click(notice.id, "SAYLOFT_INSTALL_AND_REOPEN");
    ASSERT_TRUE(pumpUntil([&] { return model.presentation().is(UpdatePresentationState::Kind::installing); }, 10));
    ASSERT_TRUE(pumpUntil([&] { return relaunches > 0 || model.presentation().is(UpdatePresentationState::Kind::error); }, 120))
        << "PackageKit's install did not finish";
    EXPECT_EQ(relaunches, 1) << model.presentation().value.toStdString();
}

TEST(PackageKitUpdatesDesktopTest, ADaemonThatDiesMidCheckEndsTheCheckWithAnError)
{
    if (!rigRunning())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    PackageKitRig rig;
    const QString why = rig.start();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    if (!rig.ownDaemon())
        GTEST_SKIP() << "a PackageKit with its own backend already runs here";

    testing::TempHome home;
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    PackageKitUpdates packages(QDBusConnection::systemBus());
    FreedesktopNotifications notifications(QDBusConnection::sessionBus());
    // A package the dummy backend never offers: the launch cycle ends with nothing to report.
    UpdaterModel model(defaults, packages, notifications, UpdaterModel::Config { "sayloft", true, home.dataHome() + "/Sayloft", {} });
    ASSERT_TRUE(pumpUntil([&] { return model.canCheck(); }, 60));
    model.checkForUpdates();
    ASSERT_EQ(model.presentation(), UpdatePresentationState::checking());
    // The dummy backend's refresh takes seconds: the daemon dies inside it.
    pumpFor(1.0);
    rig.killDaemon();
    ASSERT_TRUE(pumpUntil([&] { return !model.presentation().is(UpdatePresentationState::Kind::checking); }, 15))
        << "the check still waits for a daemon that is gone";
    EXPECT_EQ(model.presentation(), UpdatePresentationState::error("The package manager stopped before the update finished."));
}

// Once the test's daemon is gone, asking for PackageKit must not start the machine's own on its
// real backend: that one would answer the next test and outlive this one.
TEST(PackageKitUpdatesDesktopTest, TheSystemBusTheTestStartsStartsNoDaemonOfItsOwn)
{
    if (!rigRunning())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    PackageKitRig rig;
    const QString why = rig.start();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    if (!rig.startedBus() || !rig.ownDaemon())
        GTEST_SKIP() << "the machine's own system bus runs here";

    const QString connectionName = QStringLiteral("test-own-system-bus");
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(connectionName); });
    QDBusConnectionInterface* bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, connectionName).interface();
    ASSERT_NE(bus, nullptr);
    const QDBusReply<QStringList> startable = bus->activatableServiceNames();
    ASSERT_TRUE(startable.isValid()) << startable.error().message().toStdString();
    EXPECT_EQ(startable.value().join(' ').toStdString(), "org.freedesktop.DBus");

    const QString name = QStringLiteral("org.freedesktop.PackageKit");
    rig.killDaemon();
    ASSERT_TRUE(desktoptest::waitFor([&] { return !bus->isServiceRegistered(name).value(); }, 100)) << "the test's daemon still runs";
    const auto stopStarted = qScopeGuard([&] {
        if (const QDBusReply<uint> owner = bus->servicePid(name); owner.isValid())
            ::kill(static_cast<pid_t>(owner.value()), SIGTERM);
    });
    const QDBusReply<void> started = bus->startService(name);
    EXPECT_FALSE(started.isValid()) << "the bus started a PackageKit daemon";
    EXPECT_EQ(started.error().type(), QDBusError::ServiceUnknown) << started.error().message().toStdString();
    EXPECT_FALSE(bus->isServiceRegistered(name).value());
}

TEST(PackageKitUpdatesDesktopTest, WithoutPackageKitTheFrameworkFailsToStart)
{
    if (!rigRunning())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    // A bus on which no PackageKit can ever answer: the session bus.
    testing::TempHome home;
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    PackageKitUpdates packages(QDBusConnection::sessionBus());
    FreedesktopNotifications notifications(QDBusConnection::sessionBus());
    UpdaterModel model(defaults, packages, notifications, UpdaterModel::Config { "sayloft", true, home.dataHome() + "/Sayloft", {} });
    ASSERT_TRUE(pumpUntil([&] { return model.presentation().is(UpdatePresentationState::Kind::error); }, 30));
    EXPECT_EQ(model.presentation().value, UpdaterModel::unavailableMessage);
    EXPECT_FALSE(model.canCheck());
    QFile note(home.dataHome() + "/Sayloft/" + UpdaterModel::noteFileName);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_TRUE(note.readAll().contains("org.freedesktop.DBus.Error.ServiceUnknown"));
}

} // namespace
} // namespace sayloft
