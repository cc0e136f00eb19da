/*
 * Takes the program from process start to a working talk key or to the setup window.
 * claimInstance() comes first and decides whether this copy may go on; launch() then needs the
 * built environment and picks a route from the permissions and the stored launch keys. Two
 * settings steer it: onboardingComplete lets the talk key start, while onboardingFinished decides
 * whether setup still has to be shown.
 */
#include "app/AppLaunch.h"

#include "app/AppEnvironment.h"
#include "platform/base/Log.h"
#include "platform/Permissions.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/settings/LaunchKeys.h"
#include "services/common/LoginItem.h"
#include "services/support/SupportDiagnostics.h"

#include <unistd.h>

namespace sayloft::AppLaunch {
namespace {

void proceedWithPermissions(AppEnvironment& environment, bool resume, const Hooks& hooks)
{
    SettingsFile& defaults = environment.defaults();
    defaults.setInteger(LaunchKeys::relaunchCount, 0);
    LaunchKeys::confirmTalkKeyListening(defaults);
    if (!environment.settings().onboardingComplete())
        environment.settings().setOnboardingComplete(true);
    // The environment's constructor may have started the listener already, and startListening()
    // would needlessly restart it.
    if (!environment.listening())
        environment.startListening();
    if (resume || !environment.settings().onboardingFinished())
        hooks.showOnboardingWindow();
}

} // namespace

bool claimInstance(const Hooks& hooks)
{
    SupportDiagnostics::shared().record(SupportDiagnostics::Event::launch);
    // The launch is recorded before this test, so a rejected copy leaves both a launch and a
    // launchRejected event.
    if (!hooks.acquireInstance()) {
        SupportDiagnostics::shared().record(SupportDiagnostics::Event::launchRejected);
        hooks.activateExistingInstance();
        return false;
    }
    return true;
}

void launch(AppEnvironment& environment, const Hooks& hooks)
{
    // Installed before routing, because the watchdog started below may open setup through the
    // environment.
    environment.showOnboardingWindow = hooks.showOnboardingWindow;
    AppSettings& settings = environment.settings();

    const bool microphone = permissions::microphone();
    const bool listen = permissions::listen();
    const bool postEvent = permissions::cursorContextReadable();
    applog::info("launch pid=" + std::to_string(::getpid()) + " mic=" + applog::boolText(microphone)
        + " talkKeyListening=" + applog::boolText(listen) + " postEvent=" + applog::boolText(postEvent)
        + " onboardingComplete=" + applog::boolText(settings.onboardingComplete())
        + " onboardingFinished=" + applog::boolText(settings.onboardingFinished()));

    LoginItem::applyLoginItem(settings.openAtLogin()); // failures are logged there and otherwise ignored

    SettingsFile& defaults = environment.defaults();
    const bool resume = defaults.boolValue(LaunchKeys::resumeOnboarding).value_or(false);
    // Removed as soon as it is read, so one request to resume setup affects one launch only.
    defaults.remove(LaunchKeys::resumeOnboarding);

    // Recorded before the route is chosen, since the second route depends on this confirmation.
    if (settings.onboardingComplete())
        LaunchKeys::confirmTalkKeyListening(defaults);

    // Route by permissions; the microphone is asked afresh at each test.
    if (permissions::microphone() && permissions::listen()) {
        proceedWithPermissions(environment, resume, hooks);
    } else if (permissions::microphone() && LaunchKeys::isTalkKeyListeningConfirmed(defaults)) {
        // The key was confirmed before but cannot be listened to now, so the watchdog retries and
        // setup opens only if it gives up. A resumed setup opens at once instead.
        defaults.setInteger(LaunchKeys::relaunchCount, 0);
        if (!resume)
            environment.armWatchdog(45, hooks.showOnboardingWindow);
        else
            hooks.showOnboardingWindow();
    } else {
        hooks.showOnboardingWindow();
    }
}

void handleReopen(AppEnvironment& environment, const Hooks& hooks)
{
    if (environment.settings().onboardingFinished())
        hooks.showSettingsWindow();
    else
        hooks.showOnboardingWindow();
}

void recordTerminating()
{
    // Recorded before the flush, so that the flush includes this event.
    SupportDiagnostics::shared().record(SupportDiagnostics::Event::terminating);
    SupportDiagnostics::shared().flushAtExit();
}

} // namespace sayloft::AppLaunch
