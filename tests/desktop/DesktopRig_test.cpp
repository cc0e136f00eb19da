// The desktop rig itself: an X server Qt can use, a session bus with the accessibility bus on
// it, and a sound server whose default microphone plays what a test feeds it.
#include "TextTarget.h"
#include "support/TempHome.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QProcess>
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
