#pragma once
// The application as the end-to-end benchmarks drive it on the desktop rig (scripts/desktop-rig.sh):
// a fresh home with the setup done and the right Control key as talk key, the helper window to
// type into, the talk key pressed through XTest and recordings played into the rig's microphone.
// With SAYLOFT_BENCH_APP_LOG=1 the application's log is copied to stderr as it comes.
#include "desktop/TextTarget.h"
#include "platform/SettingsFile.h"
#include "platform/x11/X11Connection.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

// After Qt's headers: Xlib's macros (None, Bool, CursorShape) would break them.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace sayloft::testing {

struct AppOnRig {
    TempHome home;
    std::unique_ptr<X11Connection> keyboard = X11Connection::open();
    std::unique_ptr<TextTarget> target;
    QProcess app;
    QString log;
    bool echoLog = qEnvironmentVariableIntValue("SAYLOFT_BENCH_APP_LOG") != 0;

    QString settingsPath() const { return home.configHome() + "/sayloft/defaults.json"; }

    // Writes the settings every run needs and then the caller's (`more`), opens the helper window
    // and starts `program`; true once its talk key listens and `warmUpSeconds` have passed, so the
    // warm-up (a decoder made, a silent file decoded) is over before the first dictation.
    bool start(const QString& program, const std::function<void(SettingsFile&)>& more, double warmUpSeconds)
    {
        if (!keyboard || !std::getenv("SAYLOFT_RIG_FEED")) {
            std::fprintf(stderr, "needs the desktop rig (X display and SAYLOFT_RIG_FEED)\n");
            return false;
        }
        QDir().mkpath(home.configHome() + "/sayloft");
        {
            SettingsFile defaults(settingsPath());
            defaults.setBool("onboardingComplete", true);
            defaults.setBool("onboardingFinished", true);
            defaults.setBool("openAtLogin", false);
            defaults.setString("hotkey", "rightControl");
            defaults.setString("dictationMicrophoneSelection", "system");
            if (more)
                more(defaults);
        }
        target = std::make_unique<TextTarget>();
        if (!target->started() || !target->focus("text")) {
            std::fprintf(stderr, "the text window did not come up\n");
            return false;
        }
        app.setProgram(program);
        QObject::connect(&app, &QProcess::readyReadStandardError, [this] {
            const QByteArray bytes = app.readAllStandardError();
            if (echoLog)
                std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
            log += QString::fromUtf8(bytes);
        });
        app.start();
        if (!app.waitForStarted(10000) || !pumpUntil([this] { return log.contains("tapCreated=true"); }, 30)) {
            std::fprintf(stderr, "the application did not start listening:\n%s\n", log.toUtf8().constData());
            return false;
        }
        pumpFor(warmUpSeconds);
        return true;
    }

    void key(bool down)
    {
        XTestFakeKeyEvent(keyboard->display(), XKeysymToKeycode(keyboard->display(), XK_Control_R), down ? True : False, CurrentTime);
        XSync(keyboard->display(), False);
    }

    // Plays the recording into the microphone; true once it has been played.
    bool feed(const QString& recording)
    {
        QProcess feeder;
        feeder.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), { "--wait", recording });
        return feeder.waitForStarted(5000) && pumpUntil([&] { return feeder.state() != QProcess::Running; }, 60);
    }

    double residentMegabytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(app.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
        return 0;
    }

    ~AppOnRig()
    {
        if (app.state() == QProcess::Running) {
            app.terminate();
            pumpUntil([this] { return app.state() != QProcess::Running; }, 5);
            app.kill();
            app.waitForFinished(3000);
        }
    }
};

} // namespace sayloft::testing
