// An unreadable settings file at launch: the real application starts with defaults, keeps the
// file aside and says so once through org.freedesktop.Notifications, which this test serves on
// the rig's session bus. Written over with garbage while the application runs, the file gets
// back every value the application held, which are still there after a relaunch.
#include "platform/SettingsFile.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/settings/SettingsResetNotice.h"

#include "desktop/AppUnderTest.h"
#include "desktop/NotificationServer.h"

#include "support/TempHome.h"
#include "TextTarget.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>

namespace sayloft {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

// A notification server that only remembers what it was asked to show.
class NotificationServer final : public QDBusVirtualObject {
public:
    struct Shown {
        QString summary;
        QString body;
    };
    std::vector<Shown> shown;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Notify") || message.arguments().size() < 5)
            return false;
        shown.push_back({ message.arguments().at(3).toString(), message.arguments().at(4).toString() });
        connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(shown.size()))));
        return true;
    }
};

TEST(SettingsResetNoticeDesktopTest, ADamagedSettingsFileAtLaunchIsToldOnceWithWhatWasResetAndWhereItWasKept)
{
    if (std::getenv("SAYLOFT_RIG_FIFO") == nullptr || QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    NotificationServer server;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        << "another notification server already runs on the rig's bus";

    testing::TempHome home;
    // A level that reads and a talk key that does not (a byte that is not UTF-8), cut short.
    const QByteArray damaged = "{\"cleanupLevel\": \"none\", \"hotkey\": \"right\xff\", ";
    const QString path = home.configHome() + "/sayloft/defaults.json";
    {
        SettingsFile seed(path);
        seed.setBool("onboardingComplete", true);
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(damaged);
    }
    QProcess app;
    QString log;
    app.setProgram(QCoreApplication::applicationDirPath() + "/../sayloft");
    QObject::connect(&app, &QProcess::readyReadStandardError, [&] { log += QString::fromUtf8(app.readAllStandardError()); });
    app.start();
    ASSERT_TRUE(app.waitForStarted(10000));
    const bool told = pumpUntil([&] { return !server.shown.empty(); }, 20);
    pumpUntil([] { return false; }, 1.0); // a second notice would arrive by now
    app.terminate();
    pumpUntil([&] { return app.state() != QProcess::Running; }, 5);
    app.kill();
    app.waitForFinished(3000);
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));

    ASSERT_TRUE(told) << log.toStdString();
    ASSERT_EQ(server.shown.size(), 1u);
    EXPECT_EQ(server.shown[0].summary, "Some Sayloft settings were reset");
    EXPECT_TRUE(server.shown[0].body.contains("Reset: your talk key.")) << server.shown[0].body.toStdString();
    EXPECT_TRUE(server.shown[0].body.contains(path + ".unreadable")) << server.shown[0].body.toStdString();
    QFile kept(path + ".unreadable");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    // The value that read carried on; the talk key is back to its default.
    EXPECT_EQ(SettingsFile(path).stringValue("cleanupLevel"), "none");
    EXPECT_NE(SettingsFile(path).stringValue("hotkey").value_or("rightControl"), "right\xff");
}

class SettingsWrittenOverTest : public desktoptest::AppUnderTest {
protected:
    SettingsWrittenOverTest() : AppUnderTest({}) {}

    void quit()
    {
        app.terminate();
        ASSERT_TRUE(pumpUntil([&] { return app.state() != QProcess::Running; }, 10)) << log.toStdString();
    }
};

TEST_F(SettingsWrittenOverTest, GarbageWrittenOverTheFileWhileRunningGetsBackEveryValueHeldAndTheyOutliveARelaunch)
{
    desktoptest::NotificationServer server;
    ASSERT_TRUE(server.start()) << "another notification server already runs on the rig's bus";
    seedFinishedSetup();
    SettingsFile outside(settingsPath());
    outside.setString("hotkey", "rightCommand"); // not the default right Ctrl
    CorrectionsDictionary(outside).add("shed", "ship");
    ASSERT_TRUE(launch());

    // A readable edit from outside is followed, and is among the values held from then on.
    outside.setString("cleanupLevel", "format");
    ASSERT_TRUE(pumpUntil([&] { return log.contains("settings changed outside the app: cleanupLevel"); }, 5)) << log.toStdString();

    const QByteArray garbage = "this is not {\"json\"";
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    }
    ASSERT_TRUE(pumpUntil([&] { return !server.notices.empty(); }, 10)) << log.toStdString();
    EXPECT_EQ(server.notices[0].summary, SettingsResetNotice::restoredSummary());
    EXPECT_EQ(server.notices[0].body, SettingsResetNotice::restoredBody(settingsPath() + SettingsFile::unreadableSuffix()));
    quit();

    log.clear();
    ASSERT_TRUE(launch());
    EXPECT_TRUE(log.contains("startListening hotkey=rightCommand")) << log.toStdString();
    pumpFor(1.0); // a notice of a reset at launch would arrive by now
    EXPECT_EQ(server.notices.size(), 1u) << "nothing was reset";
    SettingsFile stored(settingsPath());
    EXPECT_EQ(stored.stringValue("hotkey"), "rightCommand");
    EXPECT_EQ(stored.stringValue("cleanupLevel"), "format");
    const CorrectionsDictionary myWords(stored);
    const auto& words = myWords.entries();
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].wrong, "shed");
    EXPECT_EQ(words[0].right, "ship");
    QFile kept(settingsPath() + SettingsFile::unreadableSuffix());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
}

} // namespace
} // namespace sayloft
