// The desktop rig itself: an X server Qt can use, a session bus with the accessibility bus on
// it, neither starting a service of the machine's, and a sound server whose default microphone
// plays what a test feeds it.
#include "TextTarget.h"
#include "support/TempHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

namespace sayloft {
namespace {

class DesktopRigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("SAYLOFT_RIG_FIFO") == nullptr)
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    }
    static QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    testing::TempHome home;
};

TEST_F(DesktopRigTest, QtRunsOnTheXServer)
{
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
}

TEST_F(DesktopRigTest, TheAccessibilityBusIsReachable)
{
    QDBusInterface bus("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", QDBusConnection::sessionBus());
    const QDBusReply<QString> address = bus.call("GetAddress");
    ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();
    EXPECT_FALSE(address.value().isEmpty());
}

// A service a bus starts when a program asks for its name answers in every later test and
// outlives the test whose program asked (a notification daemon an editor asked for, then held
// the name a test's own notification server needed): the session bus may start nothing, the
// accessibility bus its registry alone (at-spi2-core's own folder).
TEST_F(DesktopRigTest, ItsBusesOfferToStartOnlyWhatTheRigProvides)
{
    QDBusInterface launcher("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call("GetAddress");
    ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();
    const QString accessibilityName = QStringLiteral("rig-test-accessibility-bus");
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(accessibilityName); });

    struct Bus {
        const char* name;
        QDBusConnection connection;
        QStringList startable;
    };
    const Bus buses[] = {
        { "session", QDBusConnection::sessionBus(), { "org.freedesktop.DBus" } },
        { "accessibility", QDBusConnection::connectToBus(address.value(), accessibilityName),
            { "org.a11y.atspi.Registry", "org.freedesktop.DBus" } },
    };
    for (const Bus& bus : buses) {
        SCOPED_TRACE(bus.name);
        ASSERT_TRUE(bus.connection.isConnected()) << bus.connection.lastError().message().toStdString();
        const QDBusReply<QStringList> names = bus.connection.interface()->activatableServiceNames();
        ASSERT_TRUE(names.isValid()) << names.error().message().toStdString();
        QStringList offered = names.value();
        offered.sort();
        EXPECT_EQ(offered.join(' ').toStdString(), bus.startable.join(' ').toStdString());
    }
}

// A service put where every session bus looks for the user's own (its XDG_DATA_HOME's
// dbus-1/services, which the rig made private) is not started either: the bus reads no folder of
// the machine's or the user's. It is a notification server, what the editors the tests open ask
// for, so where the machine has one, asking for the name must not start that one instead.
TEST_F(DesktopRigTest, AServiceInstalledForTheUserIsNotStartedWhenAskedFor)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    ASSERT_FALSE(bus->isServiceRegistered(name).value()) << "a notification server already runs on the rig's bus";

    // The bus's own XDG_DATA_HOME, from its environment.
    const QDBusReply<uint> daemon = bus->servicePid(QStringLiteral("org.freedesktop.DBus"));
    ASSERT_TRUE(daemon.isValid()) << daemon.error().message().toStdString();
    QFile environ("/proc/" + QString::number(daemon.value()) + "/environ");
    ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
    QString dataHome;
    for (const QByteArray& entry : environ.readAll().split('\0')) {
        if (entry.startsWith("XDG_DATA_HOME="))
            dataHome = QString::fromLocal8Bit(entry.mid(entry.indexOf('=') + 1));
    }
    ASSERT_FALSE(dataHome.isEmpty()) << "the rig gives its bus a data folder of its own";

    const QString folder = dataHome + "/dbus-1/services";
    const QString service = folder + "/" + name + ".service";
    const QString marker = home.root() + "/notification-server-started";
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(service);
        // Whatever was started goes, so it does not answer in later tests.
        if (const QDBusReply<uint> owner = bus->servicePid(name); owner.isValid())
            ::kill(static_cast<pid_t>(owner.value()), SIGTERM);
    });
    QFile file(service);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // It leaves its mark and fails, so a bus that starts it answers at once rather than waiting
    // for the name to be taken.
    file.write(("[D-BUS Service]\nName=" + name + "\nExec=/bin/sh -c 'touch \"" + marker + "\"; exit 1'\n").toUtf8());
    file.close();

    const QDBusReply<void> started = bus->startService(name);
    EXPECT_FALSE(started.isValid()) << "the bus started a service for the name";
    EXPECT_EQ(started.error().type(), QDBusError::ServiceUnknown) << started.error().message().toStdString();
    EXPECT_FALSE(QFile::exists(marker)) << "the bus ran the service installed for the user";
    EXPECT_FALSE(bus->isServiceRegistered(name).value()) << "something took the name when it was asked for";
}

TEST_F(DesktopRigTest, AFedRecordingReachesTheDefaultMicrophone)
{
    EXPECT_EQ(run("pactl", { "get-default-source" }), "rig_microphone");

    // Record two seconds from the default source while a spoken test phrase is fed in.
    QProcess recorder;
    recorder.start("parec", { "--raw", "--format=s16le", "--rate=16000", "--channels=1" });
    ASSERT_TRUE(recorder.waitForStarted(5000));
    QProcess feed;
    feed.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")),
        { "--wait", "/usr/share/pocketsphinx/test/data/cards/001.wav" });
    QByteArray audio;
    // Keep reading while the phrase plays, and half a second after.
    bool played = false;
    for (int extra = 0; extra < 5 && audio.size() < 16000 * 2 * 20;) {
        recorder.waitForReadyRead(100);
        audio += recorder.readAllStandardOutput();
        played = played || feed.waitForFinished(1);
        extra += played ? 1 : 0;
    }
    recorder.kill();
    recorder.waitForFinished(5000);
    ASSERT_TRUE(played);
    ASSERT_EQ(feed.exitCode(), 0) << feed.readAllStandardError().toStdString();

    int loud = 0;
    for (qsizetype i = 0; i + 1 < audio.size(); i += 2) {
        const auto sample = static_cast<int16_t>(static_cast<uint8_t>(audio[i]) | (static_cast<uint8_t>(audio[i + 1]) << 8));
        loud += std::abs(sample) > 100 ? 1 : 0;
    }
    EXPECT_GE(audio.size(), 32000) << "at least the second the phrase lasts";
    EXPECT_GT(loud, 100) << "the spoken phrase arrived as audio";
}

TEST_F(DesktopRigTest, EachTestHasItsOwnHome)
{
    EXPECT_EQ(QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME")), home.configHome());
    EXPECT_EQ(QString::fromLocal8Bit(std::getenv("TMPDIR")), home.tempDir());
}

// The target window plays the other programs of the clipboard tests, and copies as a user
// does, with the time of the moment: a copy it makes before it has heard of another client's
// claim still lands (the server refuses a claim stamped before the last one).
TEST_F(DesktopRigTest, TheTargetWindowsCopyLandsRightAfterAnotherClientsClaim)
{
    testing::TextTarget late;
    ASSERT_TRUE(late.started());
    ASSERT_EQ(late.send("copytext first"), "ok");
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window claimer = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const auto pid = static_cast<pid_t>(late.processId());
    ::kill(pid, SIGSTOP); // it hears nothing of the claim below before its copy command
    XSetSelectionOwner(display, clipboard, claimer, CurrentTime);
    XSync(display, False);
    std::thread resume([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(pid, SIGCONT);
    });
    const auto copied = late.send("copytext late copy");
    resume.join();
    EXPECT_EQ(copied, "ok");
    EXPECT_NE(XGetSelectionOwner(display, clipboard), claimer) << "the server refused the target's copy";
    XDestroyWindow(display, claimer);
    XCloseDisplay(display);
}

} // namespace
} // namespace sayloft
