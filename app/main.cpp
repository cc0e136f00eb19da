// Process entry of Sayloft: a tray application with no taskbar entry of its own.
#include "app/AppEnvironment.h"
#include "app/AppLaunch.h"
#include "app/SingleInstanceGuard.h"
#include "pipeline/DictationController.h"
#include "platform/base/Log.h"
#include "platform/base/TerminationSignals.h"
#include "ui/OnboardingWindow.h"
#include "ui/RecordingHUD.h"
#include "ui/TrayIcon.h"

#include <QApplication>

#include <memory>
#include <string>

using namespace sayloft;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sayloft"));
    QApplication::setDesktopFileName(QStringLiteral("sayloft"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Logging out ends us with SIGTERM: quit through the event loop so the exit work still runs.
    terminationSignals::install([](int signal) {
        applog::info("quit on signal " + std::to_string(signal));
        QApplication::quit();
    });

    AppLaunch::Hooks hooks;
    hooks.acquireInstance = [] { return SingleInstanceGuard::shared().acquire(); };
    hooks.activateExistingInstance = [] { SingleInstanceGuard::shared().activateExistingInstance(); };
    hooks.showOnboardingWindow = [] { OnboardingWindow::showOnboardingWindow(); };
    if (!AppLaunch::launch(hooks)) {
        AppLaunch::recordTerminating();
        return 0;
    }
    AppEnvironment::shared().releaseInstanceLock = [] { SingleInstanceGuard::shared().release(); };
    // Launching again while we run is how a user reopens the application.
    SingleInstanceGuard::shared().listenForReopen([hooks] { AppLaunch::handleReopen(hooks); });

    // The floating indicator follows every change of the dictation status and microphone readiness.
    RecordingHUD::shared().observe(AppEnvironment::shared().dictation());

    std::unique_ptr<TrayIcon> tray;
    if (TrayIcon::isAvailable())
        tray = std::make_unique<TrayIcon>(AppEnvironment::shared().dictation());
    else
        applog::info("no system tray host: running without a tray icon");

    QObject::connect(&app, &QApplication::aboutToQuit, [] { AppLaunch::recordTerminating(); });
    return QApplication::exec();
}
