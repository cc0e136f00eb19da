#pragma once
// The real application (the built `sayloft`) on the desktop rig, started by a test in a home of
// its own, on a desktop with no application for links or mail whatever the machine has
// installed (HandlerlessDesktop.h), and driven through the X server: a fixture to derive from. SetUp skips the test
// outside the rig (and without its microphone feed); TearDown ends the application. Test
// thread; launch runs the event loop while it waits.
#include "desktop/DesktopRig.h"
#include "desktop/HandlerlessDesktop.h"
#include "desktop/ScreenWindows.h"
#include "desktop/XInput.h"
#include "platform/SettingsFile.h"
#include "services/words/HistoryStore.h"
#include "support/TempHome.h"
#include "TextTarget.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace sayloft::desktoptest {

class AppUnderTest : public ::testing::Test {
protected:
    // `pauses`: the timing the derived test's clicks and taps were written for.
    explicit AppUnderTest(XInput::Pauses pauses) : x(pauses) {}

    void SetUp() override
    {
        if (!onRig() || std::getenv("SAYLOFT_RIG_FEED") == nullptr)
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        ASSERT_TRUE(x.ok());
    }
    void TearDown() override
    {
        // A failed test keeps the application's log, and says whether the application had ended
        // before it (a crash takes every window of it off the screen at once).
        if (HasFailure() && !log.isEmpty()) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            QFile saved(artifactsDir("app-logs") + "/" + test->test_suite_name() + "." + test->name() + ".log");
            if (saved.open(QIODevice::WriteOnly))
                saved.write(log.toUtf8());
            if (app.state() != QProcess::Running)
                ADD_FAILURE() << "the application had ended: " << (app.exitStatus() == QProcess::CrashExit ? "crashed" : "exit code ")
                              << (app.exitStatus() == QProcess::CrashExit ? std::string() : std::to_string(app.exitCode()))
                              << "; its log:\n" << log.right(6000).toStdString();
        }
        if (app.state() == QProcess::Running) {
            app.terminate();
            testing::pumpUntil([&] { return app.state() != QProcess::Running; }, 5);
            app.kill();
            app.waitForFinished(3000);
        }
    }

    QString settingsPath() const { return home.configHome() + "/sayloft/defaults.json"; }

    // A finished setup: the application listens at once, on right Ctrl, and leaves what it
    // heard on the clipboard.
    void seedFinishedSetup()
    {
        SettingsFile seed(settingsPath());
        seed.setBool("onboardingComplete", true);
        seed.setBool("onboardingFinished", true);
        seed.setBool("ZNQ.inputMonitoringConfirmed", true);
        seed.setString("hotkey", "rightControl");
        seed.setBool("autoPaste", false);
    }

    // A finished setup that pastes what it hears, as the recogniser wrote it.
    void seedPastingSetup()
    {
        seedFinishedSetup();
        SettingsFile seed(settingsPath());
        seed.setBool("autoPaste", true);
        seed.setString("cleanupLevel", "none");
    }

    // Where the tray icon's window is. By its name too: where Qt loads its GTK theme, GTK keeps
    // a small window of the same class near the screen's corner.
    static std::optional<QRect> trayIcon() { return findOnScreen(QStringLiteral("\"Sayloft\": (\"sayloft\""), 2, 64); }

    // Waits until the tray (trayer) has taken the icon in: before that it sits at the screen's corner.
    bool iconInTray()
    {
        return testing::pumpUntil([] {
            const auto icon = trayIcon();
            return icon && icon->left() > 0;
        }, 10);
    }

    // Starts the application; succeeds once its talk key listens ("tapCreated=true" in its log).
    ::testing::AssertionResult launch()
    {
        app.setProgram(QCoreApplication::applicationDirPath() + "/../sayloft");
        QObject::connect(&app, &QProcess::readyReadStandardError, [this] { log += QString::fromUtf8(app.readAllStandardError()); });
        app.start();
        if (!app.waitForStarted(10000))
            return ::testing::AssertionFailure() << "the application did not start: " << app.errorString().toStdString();
        if (!testing::pumpUntil([&] { return log.contains("tapCreated=true"); }, 20))
            return ::testing::AssertionFailure() << "the talk key never listened:\n" << log.toStdString();
        return ::testing::AssertionSuccess();
    }

    // Clicks the tray icon and waits until the tray window is mapped, placed and focused;
    // nothing when the icon or the window is not there.
    std::optional<QRect> openTrayWindow()
    {
        const auto icon = trayIcon();
        if (!icon)
            return std::nullopt;
        x.click(icon->center());
        // Shown ones only: the recording indicator's window has the same name and class.
        std::optional<ShownWindow> window;
        testing::pumpUntil([&] { return (window = shownOnScreen(QStringLiteral("\"Sayloft\": (\"sayloft\""), 300, 2000)).has_value(); }, 5);
        testing::pumpFor(1.0); // mapped, placed and given the focus
        return window ? std::optional<QRect>(window->client) : std::nullopt;
    }

    // The dictations the application stored, newest first.
    std::vector<HistoryStore::Item> storedHistory() const
    {
        const auto raw = SettingsFile(settingsPath()).dataValue("recentHistory");
        return raw ? HistoryStore::decode(*raw).value_or(std::vector<HistoryStore::Item> {}) : std::vector<HistoryStore::Item> {};
    }

    // First: gone last, once the application and whatever it opened have ended.
    HandlerlessDesktop desktop;
    testing::TempHome home;
    XInput x;
    QProcess app;
    QString log; // the application's standard error
};

} // namespace sayloft::desktoptest
