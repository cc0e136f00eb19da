// A microphone that is not there, is muted, hears nothing or goes away mid-dictation, on the real
// application: the rig's pipe source is taken away from PulseAudio and put back, as a USB
// microphone is pulled and plugged, and muted or turned down to zero as a desktop's sound settings do. The tray icon and
// the tray window's status line follow the sound server's source events, the recording indicator
// says what happened (read over AT-SPI), and the words heard before a loss still land.
#include "desktop/AppUnderTest.h"
#include "desktop/AtspiFocus.h"
#include "desktop/DesktopRig.h"
#include "pipeline/DictationStatus.h"
#include "ui/common/TrayWindowTexts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <algorithm>

#include "desktop/ScreenWindows.h"

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::findOnScreen;
using desktoptest::playIntoMicrophone;
using desktoptest::showsText;
using testing::pumpFor;
using testing::pumpUntil;

using desktoptest::goForward;

class MissingMicrophoneTest : public desktoptest::AppUnderTest {
protected:
    MissingMicrophoneTest() : AppUnderTest({ 0.1, 0.1 }) {}

    // The tray icon as drawn in the tray (trayer), saved under `name`.
    QImage trayIcon(const QString& name)
    {
        const auto where = findOnScreen(QStringLiteral("(\"sayloft\""), 2, 64);
        if (!where)
            return {};
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, where->x(), where->y(), where->width(), where->height()).toImage();
        image.save(QStringLiteral("%1/tray-%2.png").arg(artifactsDir("missing-microphone"), name));
        return image;
    }

    bool logSays(const QString& line, double seconds = 10)
    {
        return pumpUntil([&] { return log.contains(line); }, seconds);
    }
    // Counts a log line, so a later wait finds the next one.
    int logCount(const QString& line) const { return static_cast<int>(log.count(line)); }
    bool nextLogSays(const QString& line, int before, double seconds = 10)
    {
        return pumpUntil([&] { return logCount(line) > before; }, seconds);
    }
    bool indicatorSays(const QString& text, double seconds = 10)
    {
        return pumpUntil([&] { return showsText(QStringLiteral("sayloft"), text); }, seconds);
    }
    // The top of the screen (the tray window or the indicator), saved under `name`.
    void screenshot(const QString& name)
    {
        QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1280, 560).save(
            QStringLiteral("%1/%2.png").arg(artifactsDir("missing-microphone"), name));
    }
    // The tray window's status line: opened from the icon, saved, closed again.
    bool trayWindowSays(const QString& text, const QString& name)
    {
        if (!openTrayWindow())
            return false;
        const bool says = pumpUntil([&] { return showsText(QStringLiteral("sayloft"), text); }, 5);
        screenshot(name);
        x.tap(XK_Escape);
        pumpUntil([] { return !desktoptest::shownOnScreen(QStringLiteral("\"Sayloft\": (\"sayloft\""), 300, 2000); }, 5);
        return says;
    }
};

TEST_F(MissingMicrophoneTest, APulledMicrophoneIsShownAtTheKeyAndInTheTrayAndWordsHeardBeforeALossLand)
{
    ASSERT_TRUE(QFile::exists(goForward));
    testing::TextTarget target;
    ASSERT_TRUE(target.started());
    seedPastingSetup();
    ASSERT_TRUE(launch());
    ASSERT_TRUE(logSays("microphone present=true")) << log.toStdString();
    ASSERT_TRUE(iconInTray());
    pumpFor(0.3);
    const QImage ready = trayIcon("ready");
    ASSERT_FALSE(ready.isNull());

    // Pulled: the tray shows it by itself, from the source event.
    desktoptest::RigMicrophonePlug plug;
    ASSERT_TRUE(plug.pull());
    ASSERT_TRUE(logSays("microphone present=false")) << log.toStdString();
    // The tray repaints the icon in its own time.
    EXPECT_TRUE(pumpUntil([&] {
        const QImage missing = trayIcon("no-microphone");
        return !missing.isNull() && missing != ready;
    }, 5)) << "the tray icon shows the missing microphone";

    // The talk key: the indicator says so, where the user looks while dictating.
    x.key(XK_Control_R, true);
    EXPECT_TRUE(indicatorSays(DictationTexts::microphoneUnreachable)) << log.toStdString();
    x.key(XK_Control_R, false);
    EXPECT_TRUE(pumpUntil([&] { return !showsText(QStringLiteral("sayloft"), DictationTexts::microphoneUnreachable); }, 5))
        << "the flash clears";
    // The tray window's status line agrees with the crossed-out icon.
    EXPECT_TRUE(trayWindowSays(TrayWindowTexts::noMicrophone, "tray-window-no-microphone")) << log.toStdString();

    // Plugged back in: both clear by themselves.
    const int presentBefore = logCount("microphone present=true");
    ASSERT_TRUE(plug.plugIn());
    ASSERT_TRUE(nextLogSays("microphone present=true", presentBefore)) << log.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return trayIcon("back") == ready; }, 5)) << "the tray icon is back to ready";
    EXPECT_TRUE(trayWindowSays(QStringLiteral("Ready \u2014 hold Right Ctrl to talk"), "tray-window-back")) << log.toStdString();

    // And dictating works again, which also has the recogniser built before the next part.
    ASSERT_TRUE(target.focus("text"));
    x.key(XK_Control_R, true);
    ASSERT_TRUE(playIntoMicrophone(goForward));
    pumpFor(0.3);
    x.key(XK_Control_R, false);
    ASSERT_TRUE(pumpUntil([&] { return target.text("text").value_or("").contains("Go forward 10 meters"); }, 20))
        << "field: " << target.text("text").value_or("").toStdString() << "\nlog:\n" << log.toStdString();
    ASSERT_TRUE(target.set("text", ""));
    pumpFor(1.0); // the typing flash and the clipboard's restore


    // Lost mid-dictation: the key still held after the words, the microphone goes; what was
    // heard lands in the field, and the indicator says the rest was not heard.
    x.key(XK_Control_R, true);
    ASSERT_TRUE(playIntoMicrophone(goForward));
    pumpFor(0.3); // the last written audio may still sit in the fifo
    desktoptest::RigMicrophonePlug midway;
    ASSERT_TRUE(midway.pull());
    EXPECT_TRUE(indicatorSays(DictationTexts::microphoneDisconnected, 10)) << log.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return target.text("text").value_or("").contains("Go forward 10 meters"); }, 10))
        << "field: " << target.text("text").value_or("").toStdString() << "\nlog:\n" << log.toStdString();
    x.key(XK_Control_R, false);
    EXPECT_TRUE(log.contains("microphone lost mid-dictation"));
    ASSERT_FALSE(storedHistory().empty());
    EXPECT_TRUE(storedHistory()[0].text.contains("Go forward 10 meters"));
    const int backBefore = logCount("microphone present=true");
    ASSERT_TRUE(midway.plugIn());
    ASSERT_TRUE(nextLogSays("microphone present=true", backBefore)) << log.toStdString();
    pumpFor(1.0); // the lost dictation's notice and the clipboard's restore

    // Faint noise and no words: the indicator says so, where the user was looking.
    QTemporaryDir noiseDir;
    const QString noise = noiseDir.filePath("faint-noise.wav");
    ASSERT_EQ(QProcess::execute("sox", { "-n", "-r", "16000", "-c", "1", "-b", "16", noise, "synth", "3", "brownnoise", "vol", "0.01" }), 0);
    x.key(XK_Control_R, true);
    ASSERT_TRUE(playIntoMicrophone(noise));
    x.key(XK_Control_R, false);
    EXPECT_TRUE(indicatorSays(DictationTexts::noWords, 20)) << log.toStdString();
    screenshot("indicator-no-words");
    EXPECT_TRUE(pumpUntil([&] { return !showsText(QStringLiteral("sayloft"), DictationTexts::noWords); }, 5));

    // Muted in the sound server: only silence arrives, and the indicator says where to unmute.
    {
        desktoptest::RigMicrophoneMute mute;
        ASSERT_TRUE(mute.muted());
        x.key(XK_Control_R, true);
        EXPECT_TRUE(indicatorSays(DictationTexts::microphoneMuted, 15)) << log.toStdString();
        screenshot("indicator-muted");
        x.key(XK_Control_R, false);
        EXPECT_FALSE(showsText(QStringLiteral("sayloft"), DictationTexts::noMicrophoneAudio));
    }
    EXPECT_TRUE(pumpUntil([&] { return !showsText(QStringLiteral("sayloft"), DictationTexts::microphoneMuted); }, 10));
}

TEST_F(MissingMicrophoneTest, AMutedMicrophoneIsToldAtTheKeyAndInTheTrayWindowAndHeardOnceUnmuted)
{
    ASSERT_TRUE(QFile::exists(goForward));
    testing::TextTarget target;
    ASSERT_TRUE(target.started());
    seedPastingSetup();
    ASSERT_TRUE(launch());
    ASSERT_TRUE(logSays("microphone present=true")) << log.toStdString();
    ASSERT_TRUE(iconInTray());
    ASSERT_TRUE(target.focus("text"));

    // Muted in the sound server while Sayloft runs: its source event alone tells the app.
    desktoptest::RigMicrophoneMute mute;
    ASSERT_TRUE(mute.muted());
    ASSERT_TRUE(logSays("microphone muted=true")) << log.toStdString();

    // A 2 s hold: the notice shows while the key is still down, long before the no-audio
    // watchdog's 5 s, and no run follows whose ending would blame the words.
    QElapsedTimer held;
    x.key(XK_Control_R, true);
    held.start();
    EXPECT_TRUE(indicatorSays(DictationTexts::microphoneMuted, 1.0)) << log.toStdString();
    screenshot("indicator-muted-at-key-down");
    pumpFor(std::max<qint64>(0, 2000 - held.elapsed()) / 1000.0);
    x.key(XK_Control_R, false);
    bool sawNoWords = false;
    EXPECT_TRUE(pumpUntil([&] {
        sawNoWords = sawNoWords || showsText(QStringLiteral("sayloft"), DictationTexts::noWords);
        return !showsText(QStringLiteral("sayloft"), DictationTexts::microphoneMuted);
    }, 10)) << "the notice clears by itself";
    EXPECT_FALSE(sawNoWords);
    EXPECT_FALSE(log.contains("raw transcript")) << log.toStdString();

    // The tray window's status line says so while it lasts, and goes back to Ready on unmute.
    EXPECT_TRUE(trayWindowSays(TrayWindowTexts::microphoneMuted, "tray-window-muted")) << log.toStdString();
    ASSERT_TRUE(mute.unmute());
    ASSERT_TRUE(logSays("microphone muted=false")) << log.toStdString();
    EXPECT_TRUE(trayWindowSays(QStringLiteral("Ready \u2014 hold Right Ctrl to talk"), "tray-window-unmuted"))
        << log.toStdString();

    // A volume taken to zero, not muted, is told as what it is, at the key and in the tray
    // window: turn it up.
    {
        const int mutedBefore = logCount("microphone muted=true");
        const int zeroBefore = logCount("microphone volume at zero=true");
        desktoptest::RigMicrophoneMute zero(desktoptest::RigMicrophoneMute::How::zeroVolume);
        ASSERT_TRUE(zero.muted());
        ASSERT_TRUE(nextLogSays("microphone volume at zero=true", zeroBefore)) << log.toStdString();
        x.key(XK_Control_R, true);
        EXPECT_TRUE(indicatorSays(DictationTexts::microphoneAtZeroVolume, 1.0)) << log.toStdString();
        screenshot("indicator-zero-volume-at-key-down");
        x.key(XK_Control_R, false);
        EXPECT_TRUE(pumpUntil([&] { return !showsText(QStringLiteral("sayloft"), DictationTexts::microphoneAtZeroVolume); }, 10))
            << "the notice clears by itself";
        EXPECT_TRUE(trayWindowSays(TrayWindowTexts::microphoneAtZeroVolume, "tray-window-zero-volume")) << log.toStdString();
        EXPECT_EQ(logCount("microphone muted=true"), mutedBefore) << "never called muted";
        const int turnedUpBefore = logCount("microphone volume at zero=false");
        ASSERT_TRUE(zero.unmute());
        ASSERT_TRUE(nextLogSays("microphone volume at zero=false", turnedUpBefore)) << log.toStdString();
    }

    // Unmuted, the next dictation is heard and pasted.
    ASSERT_TRUE(target.focus("text"));
    x.key(XK_Control_R, true);
    ASSERT_TRUE(playIntoMicrophone(goForward));
    pumpFor(0.3); // the last written audio may still sit in the fifo
    x.key(XK_Control_R, false);
    EXPECT_TRUE(pumpUntil([&] { return target.text("text").value_or("").contains("Go forward 10 meters"); }, 60))
        << "field: " << target.text("text").value_or("").toStdString() << "\nlog:\n" << log.toStdString();
}

} // namespace
} // namespace sayloft
