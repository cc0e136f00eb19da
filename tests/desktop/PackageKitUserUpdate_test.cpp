// Updates for an ordinary user: the update driver runs as a user of its own (made by the test
// with useradd, started with runuser) against the real polkitd and packagekitd (its dummy
// backend, whose fixed update list holds "powertop"). Such a user outside the sudo group, with
// no active desktop session, may neither install nor trigger the offline update without a
// password: the card and the notice say "Install and Reopen" asks for a password, and the quit
// leaves the update offered. With a rule that lets the user trigger the offline update (what
// Debian's policy grants an active local user), they say it installs at the next restart, and
// the quit hands the prepared download to PackageKit's offline update. Either quit is bounded
// and asks nothing. The card is read from the driver's own tray window, the notice as the test's
// notification server received it, on a bus of the test's that the user may join. The test
// runs as root inside scripts/desktop-rig.sh and removes the user, the rule and the
// offline-update trigger afterwards.
#include "services/updates/UpdateReadyTexts.h"
#include "services/updates/UpdaterModel.h"

#include "TextTarget.h"
#include "desktop/DesktopRig.h"
#include "desktop/NotificationServer.h"
#include "desktop/PackageKitRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace sayloft {
namespace {

using desktoptest::onRig;
using desktoptest::PackageKitRig;
using testing::pumpUntil;

const QString user = QStringLiteral("sayloft-update-test");
const QString ruleFile = QStringLiteral("/etc/polkit-1/rules.d/10-sayloft-update-test.rules");
const QString dummyPowertop = QStringLiteral("powertop;1.8-1.fc8;i386;fedora");
// Where PackageKit keeps the list of downloads prepared for the offline update.
const QString preparedFile = QStringLiteral("/var/lib/PackageKit/prepared-update");

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr, int limitMs = 30'000)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(limitMs);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// PackageKit's offline-update interface, read or called as root.
QString offline(const QString& member, const QStringList& arguments = {})
{
    return run("dbus-send", QStringList { "--system", "--print-reply", "--dest=org.freedesktop.PackageKit",
                                "/org/freedesktop/PackageKit", member } + arguments);
}
bool offlineTriggered()
{
    return offline("org.freedesktop.DBus.Properties.Get",
        { "string:org.freedesktop.PackageKit.Offline", "string:UpdateTriggered" }).contains("boolean true");
}

// A session bus that every user may join (the rig's admits only root), stopped at the end.
class SharedBus {
public:
    SharedBus()
    {
        // Others may reach the socket in it (the bus makes the socket itself open to all).
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        QFile config(folder_.filePath("bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>\n"
                                    "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/></policy>\n"
                                    "</busconfig>\n")
                         .arg(socket())
                         .toUtf8());
        config.close();
        daemon_.setProgram("dbus-daemon");
        daemon_.setArguments({ "--nofork", "--config-file=" + config.fileName() });
        daemon_.setStandardOutputFile(QProcess::nullDevice());
        daemon_.setStandardErrorFile(QProcess::nullDevice());
        daemon_.start();
    }
    ~SharedBus()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000))
            daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    // True once the bus listens.
    bool started() { return daemon_.waitForStarted(5000) && desktoptest::waitFor([this] { return QFile::exists(socket()); }, 50); }
    QString address() const { return "unix:path=" + socket(); }

private:
    QString socket() const { return folder_.filePath("bus"); }

    QTemporaryDir folder_ { QStringLiteral("/tmp/sayloft-update-bus-XXXXXX") };
    QProcess daemon_;
};

// The test's user, its rule and whatever the test triggered: gone at the end, however it ends.
class UserUnderTest {
public:
    ~UserUnderTest()
    {
        if (offlineTriggered())
            offline("org.freedesktop.PackageKit.Offline.Cancel");
        // The dummy backend's download is no one's update.
        if (!hadPrepared_)
            QFile::remove(preparedFile);
        QFile::remove(ruleFile);
        // The user is the test's own, also when a run stopped before this left it behind.
        run("userdel", { user });
    }

    // Empty when the user exists (made here when missing) and has no right the test did not
    // give it: a run stopped before its clean-up (killed, or the machine stopped) leaves its rule
    // behind, and the first phase would then find the offline update allowed.
    QString make()
    {
        if (QFile::exists(ruleFile)) {
            QFile::remove(ruleFile);
            if (!desktoptest::waitFor([] { return !mayTriggerOfflineUpdate(); }, 150))
                return "polkitd still applies the rule a stopped run left behind";
        }
        int status = 0;
        run("id", { "-u", user }, &status);
        if (status == 0)
            return {};
        const QString out = run("useradd", { "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", user }, &status);
        if (status != 0)
            return "useradd failed: " + out;
        return {};
    }

    // The update driver run as the user, in a home of its own, its notices on `bus` (whose
    // server answers while it runs); its key=value lines.
    QMap<QString, QString> runDriver(const QString& bus)
    {
        // Outside the rig's own folders, which only root may enter.
        QTemporaryDir home(QStringLiteral("/tmp/sayloft-update-user-XXXXXX"));
        run("chown", { user, home.path() });
        QProcess p;
        p.setProgram("runuser");
        p.setArguments({ "-u", user, "--", "env", "HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config",
            "XDG_DATA_HOME=" + home.path() + "/data", "XDG_CACHE_HOME=" + home.path() + "/cache", "TMPDIR=" + home.path(),
            "XDG_RUNTIME_DIR=" + home.path(), "QT_QPA_PLATFORM=offscreen", "DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=" + bus,
            QCoreApplication::applicationDirPath() + "/update_as_user", "powertop" });
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start();
        // The driver bounds its own cycle (120 s) and quit (65 s).
        pumpUntil([&p] { return p.state() == QProcess::NotRunning; }, 240);
        QMap<QString, QString> lines;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            lines.insert(line.section('=', 0, 0), line.section('=', 1));
        lines.insert("exit", QString::number(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1));
        lines.insert("stderr", QString::fromUtf8(p.readAllStandardError()).right(4000));
        return lines;
    }

    // Lets the user trigger the offline update, as Debian's policy lets an active local user;
    // true once polkitd has read the rule.
    bool allowOfflineUpdate()
    {
        QFile rule(ruleFile);
        if (!rule.open(QIODevice::WriteOnly))
            return false;
        rule.write(QStringLiteral("// Written and removed by Sayloft's desktop test.\n"
                                  "polkit.addRule(function(action, subject) {\n"
                                  "    if (action.id == \"org.freedesktop.packagekit.trigger-offline-update\" && subject.user == \"%1\")\n"
                                  "        return polkit.Result.YES;\n"
                                  "});\n")
                       .arg(user)
                       .toUtf8());
        rule.close();
        return desktoptest::waitFor([] { return mayTriggerOfflineUpdate(); }, 150);
    }

private:
    // What polkitd answers for the user now.
    static bool mayTriggerOfflineUpdate()
    {
        int status = 1;
        run("runuser", { "-u", user, "--", "sh", "-c",
                           "exec pkcheck --action-id org.freedesktop.packagekit.trigger-offline-update --process $$" },
            &status);
        return status == 0;
    }

    bool hadPrepared_ = QFile::exists(preparedFile);
};

TEST(PackageKitUserUpdateDesktopTest, AnOrdinaryUserIsToldWhatHappensAndTheQuitDoesExactlyThatWithoutAPassword)
{
    if (!onRig())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a user of its own needs root";
    PackageKitRig rig;
    const QString why = rig.start();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    if (!rig.ownDaemon())
        GTEST_SKIP() << "a PackageKit with its own backend already runs here";
    ASSERT_FALSE(offlineTriggered()) << "an offline update was triggered before the test";

    UserUnderTest tested;
    const QString made = tested.make();
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    SharedBus bus;
    ASSERT_TRUE(bus.started()) << "the test's session bus did not start";
    desktoptest::NotificationServer server(bus.address());
    ASSERT_TRUE(server.start()) << "the test's notification server could not take its name";
    const double quitBoundMs = UpdaterModel::quitInstallLimitSeconds * 1000 + 6000;

    struct Phase {
        const char* name;
        std::function<QString()> before; // empty when the phase can run
        QString routeName;
        QString card;
        QString notice;
        QString quit; // what the quit did, as the texts said it would
        bool triggered;
    };
    const std::vector<Phase> phases {
        // No password-free right at all: nothing is promised but the password; still offered.
        { "neither right", [] { return QString(); }, "whenAsked",
            "Version 1.8 is downloaded. Install and Reopen asks for an administrator's password.",
            UpdateReadyTexts::noticeAsksForPassword, "leftPending", false },
        // The offline update may be triggered: the quit hands the download to the next restart.
        { "offline update allowed",
            [&] {
                if (!tested.allowOfflineUpdate())
                    return QStringLiteral("polkitd did not take up the test's rule");
                // The dummy backend offers an update once per daemon.
                return rig.restartDaemon();
            },
            "atRestart", "Version 1.8 is downloaded. It will install automatically when you restart your computer.",
            UpdateReadyTexts::noticeAtRestart, "atRestart", true },
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        const QString notReady = phase.before();
        ASSERT_TRUE(notReady.isEmpty()) << notReady.toStdString();
        server.notices.clear();
        auto said = tested.runDriver(bus.address());
        ASSERT_EQ(said.value("exit"), "0") << said.value("stderr").toStdString();
        EXPECT_EQ(said.value("route"), phase.routeName);
        // What the user is told, as the card and the notice show it.
        EXPECT_EQ(said.value("card"), phase.card);
        ASSERT_EQ(server.notices.size(), 1u) << said.value("stderr").toStdString();
        EXPECT_EQ(server.notices.front().summary, "Sayloft 1.8 is ready");
        EXPECT_EQ(server.notices.front().body, phase.notice);
        EXPECT_EQ(said.value("quit"), phase.quit) << said.value("stderr").toStdString();
        EXPECT_LT(said.value("quitMs").toDouble(), quitBoundMs);
        EXPECT_EQ(offlineTriggered(), phase.triggered);
        // The download itself needs no right, and PackageKit prepared it.
        EXPECT_TRUE(offline("org.freedesktop.PackageKit.Offline.GetPrepared").contains(dummyPowertop));
        std::cerr << phase.name << ": the quit took " << said.value("quitMs").toStdString() << " ms\n";
    }
}

} // namespace
} // namespace sayloft
