#include "app/AppLaunch.h"

#include "app/AppEnvironment.h"
#include "services/AppSettings.h"
#include "services/LaunchKeys.h"
#include "services/LoginItem.h"
#include "services/SupportDiagnostics.h"
#include "platform/base/Log.h"
#include "platform/Permissions.h"
#include "platform/SettingsFile.h"

#include <unistd.h>

namespace sayloft::AppLaunch {
namespace {

void proceedWithPermissions(bool resume, const Hooks& hooks)
{
    SettingsFile& defaults = SettingsFile::standard();
    AppEnvironment& environment = AppEnvironment::shared();
    defaults.setInteger(LaunchKeys::relaunchCount, 0);
    LaunchKeys::confirmTalkKeyListening(defaults);
    if (!environment.settings().onboardingComplete())
        environment.settings().setOnboardingComplete(true);
    if (!environment.listening())
        environment.startListening();
    if (resume || !environment.settings().onboardingFinished())
        hooks.showOnboardingWindow();
}

} // namespace

bool launch(const Hooks& hooks)
{
    SupportDiagnostics::shared().record(SupportDiagnostics::Event::launch);
    if (!hooks.acquireInstance()) {
        SupportDiagnostics::shared().record(SupportDiagnostics::Event::launchRejected);
        hooks.activateExistingInstance();
        return false;
    }

    AppEnvironment& environment = AppEnvironment::shared();
    environment.showOnboardingWindow = hooks.showOnboardingWindow;
    AppSettings& settings = environment.settings();

    const bool microphone = permissions::microphone();
    const bool listen = permissions::listen();
    const bool postEvent = permissions::cursorContextReadable();
    applog::info("launch pid=" + std::to_string(::getpid()) + " mic=" + applog::boolText(microphone)
        + " talkKeyListening=" + applog::boolText(listen) + " postEvent=" + applog::boolText(postEvent)
        + " onboardingComplete=" + applog::boolText(settings.onboardingComplete())
        + " onboardingFinished=" + applog::boolText(settings.onboardingFinished()) + " translocated=false");

    LoginItem::applyLoginItem(settings.openAtLogin()); // failures are logged there and otherwise ignored

    SettingsFile& defaults = SettingsFile::standard();
    const bool resume = defaults.boolValue(LaunchKeys::resumeOnboarding).value_or(false);
    defaults.remove(LaunchKeys::resumeOnboarding);

    if (settings.onboardingComplete())
        LaunchKeys::confirmTalkKeyListening(defaults);

    // Route by permissions; the microphone is asked afresh at each test.
    if (permissions::microphone() && permissions::listen()) {
        proceedWithPermissions(resume, hooks);
    } else if (permissions::microphone() && LaunchKeys::isTalkKeyListeningConfirmed(defaults)) {
        defaults.setInteger(LaunchKeys::relaunchCount, 0);
        if (!resume)
            environment.armWatchdog(45, hooks.showOnboardingWindow);
        else
            hooks.showOnboardingWindow();
    } else {
        hooks.showOnboardingWindow();
    }
    return true;
}

void handleReopen(const Hooks& hooks)
{
    if (AppEnvironment::shared().settings().onboardingFinished())
        hooks.showSettingsWindow();
    else
        hooks.showOnboardingWindow();
}

void recordTerminating()
{
    SupportDiagnostics::shared().record(SupportDiagnostics::Event::terminating);
    SupportDiagnostics::shared().flushAtExit();
}

} // namespace sayloft::AppLaunch
