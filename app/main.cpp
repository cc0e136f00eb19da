// Process entry of Sayloft: a tray application with no taskbar entry of its own. Builds the
// instance guard, the environment and the windows once and passes them to whoever needs them.
#include "app/AccuracyLabHost.h"
#include "app/AppEnvironment.h"
#include "app/AppLaunch.h"
#include "app/FormatterWarmUp.h"
#include "app/PipelineServices.h"
#include "app/FirstRunSetupWindowHost.h"
#include "app/QuitInstall.h"
#include "app/SettingsWindowHost.h"
#include "app/SingleInstanceGuard.h"
#include "app/TaskbarPresence.h"
#include "app/TrayWindowHost.h"
#include "pipeline/DictationController.h"
#include "platform/base/Async.h"
#include "platform/base/HeapPolicy.h"
#include "platform/base/Log.h"
#include "platform/base/TerminationSignals.h"
#include "platform/SettingsFile.h"
#include "platform/DesktopNotifications.h"
#include "services/settings/SettingsResetNotice.h"
#include "services/updates/UpdaterModel.h"
#include "services/support/SupportDiagnostics.h"
#include "services/support/SupportMainResponse.h"
#include "ui/common/ReadableToolTips.h"
#include "ui/indicator/RecordingIndicator.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

using namespace sayloft;

int main(int argc, char** argv)
{
    heapPolicy::keepLargeBlocksOutOfTheHeap();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sayloft"));
    QApplication::setDesktopFileName(QStringLiteral("sayloft"));
    QApplication::setQuitOnLastWindowClosed(false);
    ReadableToolTips::install(app);
    // Logging out ends us with SIGTERM: quit through the event loop so the exit work still runs.
    terminationSignals::install([](int signal) {
        applog::info("quit on signal " + std::to_string(signal));
        QApplication::quit();
    });

    SingleInstanceGuard instance;
    AppLaunch::Hooks hooks;
    hooks.acquireInstance = [&instance] { return instance.acquire(); };
    hooks.activateExistingInstance = [&instance] { instance.activateExistingInstance(); };
    // No service is built before this copy holds the instance.
    if (!AppLaunch::claimInstance(hooks)) {
        AppLaunch::recordTerminating();
        return 0;
    }

    // Loading the settings sets an unreadable file aside: look before, tell the user once after.
    const QString settingsPath = SettingsFile::standard().filePath();
    const bool settingsUnreadable = SettingsResetNotice::isUnreadable(settingsPath);

    // Outlive the windows below (their scope), and go before the application object: their
    // workers are stopped and joined while the main thread's inbox, where results hop, is there.
    auto environmentOwned = std::make_unique<AppEnvironment>(SettingsFile::standard());
    AppEnvironment& environment = *environmentOwned;
    std::unique_ptr<AccuracyLabHost> accuracyLab;
    int status = 0;
    {
        if (const auto keptAt = SettingsResetNotice::keptAt(settingsPath, settingsUnreadable)) {
            DesktopNotification notice;
            const SettingsResetNotice::Lost lost = SettingsResetNotice::lostFrom(*keptAt);
            notice.title = SettingsResetNotice::summary(lost);
            notice.body = SettingsResetNotice::body(*keptAt, lost);
            environment.notifications().post(notice, [](std::optional<uint32_t>, std::optional<NotificationError> error) {
                if (error)
                    applog::error("settings reset notice not shown: " + error->description.toStdString());
            });
        }
        SupportMainResponse mainResponse(SupportDiagnostics::shared(), &app);
        mainResponse.start();
        // A local, so it is joined when this scope ends, before exit destroys the formatter's tables.
        FormatterWarmUp formatterWarmUp;
        // Before any window shows: the taskbar entries follow the activation policy.
        TaskbarPresence taskbar;
        FirstRunSetupWindowHost onboarding(environment);
        hooks.showOnboardingWindow = [&onboarding] { onboarding.show(); };
        SettingsWindowHost settings(environment, [&onboarding] { onboarding.show(); });
        hooks.showSettingsWindow = [&settings] { settings.show(); };
        AppLaunch::launch(environment, hooks);
        environment.releaseInstanceLock = [&instance] { instance.release(); };

        // The floating indicator follows every change of the dictation status and microphone readiness.
        RecordingIndicator hud;
        hud.observe(environment.dictation());

        TrayWindowHost tray(environment, [&onboarding] { onboarding.show(); }, [&settings] { settings.show(); });
        accuracyLab = std::make_unique<AccuracyLabHost>(environment);
        // The settings window's Accuracy tab shows the lab's card in pre-release builds.
        settings.setAccuracyCard([&accuracyLab] { return accuracyLab->makeSettingsCard(); });
        // Without a tray icon, launching again is the way into the tray window (its "Settings" button
        // leads on to the settings window).
        if (!tray.hasTrayIcon())
            hooks.showSettingsWindow = [&tray] { tray.present(); };
        // Launching again while we run is how a user reopens the application.
        instance.listenForReopen([&environment, hooks] { AppLaunch::handleReopen(environment, hooks); });

        QObject::connect(&app, &QApplication::aboutToQuit, [&formatterWarmUp] {
            formatterWarmUp.stop();
            AppLaunch::recordTerminating();
        });
        status = QApplication::exec();
        // A downloaded update installs now, with nothing of Sayloft left on the screen; a second
        // termination signal ends the wait early.
        QuitInstall::run(environment.updater(), [&] {
            tray.hideIcon();
            // Hidden, not closed: closing a window runs its own close handling (the setup's, ...).
            for (QWidget* window : QApplication::topLevelWidgets())
                window->hide();
            hud.hide();
            environment.prepareForRelaunch();
        });
    }
    // The windows are gone. What still runs on a worker (a reading, a dictation's decode, the
    // recogniser's warm-up) ends now, each wait with a ceiling, so nothing it hands back reaches
    // freed memory.
    accuracyLab.reset();
    environmentOwned.reset();
    PipelineServices::endAccessibilityReader();
    // A worker still busy past its ceiling may use anything static: end without destroying it.
    if (SerialQueue::workersLeftRunning() > 0) {
        SupportDiagnostics::shared().flushAtExit();
        std::_Exit(status);
    }
    return status;
}
