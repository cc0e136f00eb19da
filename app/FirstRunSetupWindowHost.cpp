#include "app/FirstRunSetupWindowHost.h"

#include "app/AppEnvironment.h"
#include "app/SelfRelaunch.h"
#include "audio/MicrophonePresence.h"
#include "platform/atspi/AtspiReader.h"
#include "platform/base/Clock.h"
#include "ui/setup/AppFirstRunSetupSystem.h"
#include "ui/setup/FirstRunSetupWindow.h"

namespace sayloft {

FirstRunSetupWindowHost::FirstRunSetupWindowHost(AppEnvironment& environment) : environment_(environment) {}

FirstRunSetupWindowHost::~FirstRunSetupWindowHost() = default;

void FirstRunSetupWindowHost::show()
{
    if (!window_) {
        AppEnvironment& environment = environment_;
        FirstRunSetupHooks hooks;
        hooks.talkKeyLive = [&environment] { return environment.talkKeyLive(); };
        hooks.listening = [&environment] { return environment.listening(); };
        hooks.startListening = [&environment] { environment.startListening(); };
        hooks.registerTalkKeyListener = [&environment] { environment.registerTalkKeyListener(); };
        hooks.verifyTalkKeyListenerLive = [&environment] { return environment.verifyTalkKeyListenerLive(); };
        hooks.completeOnboarding = [&environment] { environment.completeOnboarding(); };
        hooks.canRelaunchSelf = [&environment] {
            return SelfRelaunch::canRelaunchSelf(environment.defaults(), clock().now());
        };
        hooks.relaunchSelf = [&environment] { return SelfRelaunch::relaunchSelf(environment); };
        hooks.microphoneFound = [&environment] { return !environment.microphones().missing(); };
        hooks.textFieldFocused = [] {
            return AtspiReader::shared().run<bool>([](FocusedTextSource& source) { return source.focusedIsEditable(); });
        };
        auto system = std::make_unique<AppFirstRunSetupSystem>(environment.settings(), environment.defaults(),
            environment.history(), environment.dictation(), std::move(hooks));
        window_ = std::make_unique<FirstRunSetupWindow>(std::move(system), environment.settings(),
            [&environment] { environment.armWatchdog(45, [] {}); });
    }
    window_->present();
}

} // namespace sayloft
