/*
 * Builds one settings window on demand and keeps it, so show() and direct callers of window()
 * reach the same object. Its hooks forward to the environment and the permission checks, and they
 * capture the environment, not this host.
 */
#include "app/SettingsWindowHost.h"

#include "app/AppEnvironment.h"
#include "platform/AudioCaptureDevice.h"
#include "platform/Permissions.h"
#include "services/settings/AppSettings.h"
#include "ui/setup/AppFirstRunSetupSystem.h"
#include "ui/settings/SettingsWindow.h"

#include <QProcess>

namespace sayloft {

SettingsWindowHost::SettingsWindowHost(AppEnvironment& environment, std::function<void()> openSetup)
    : environment_(environment), openSetup_(std::move(openSetup))
{
}

SettingsWindowHost::~SettingsWindowHost() = default;

SettingsWindow& SettingsWindowHost::window()
{
    if (!window_) {
        AppEnvironment& environment = environment_;
        SettingsHooks hooks;
        hooks.talkKeyChanged = [&environment] { environment.talkKeyChanged(); };
        hooks.clearRecentDictations = [&environment] { environment.clearRecentDictations(); };
        hooks.openSetup = openSetup_;
        hooks.postGranted = [] { return permissions::post(); };
        hooks.accessibilityGranted = [] { return permissions::accessibility(); };
        // The same request as the setup's auto-paste step; the desktop has no page for it.
        hooks.requestAutoPastePermission = [] {
            permissions::requestAccessibility();
            // The command is optional; when there is none, the permission request above is the
            // whole action.
            if (const auto command = AppFirstRunSetupSystem::settingsCommand(SettingsPane::accessibility))
                QProcess::startDetached(command->first, command->second);
        };
        window_ = std::make_unique<SettingsWindow>(environment.settings(), environment.history(), environment.dictionary(),
            AudioSystem::shared(), environment.supportReport(), std::move(hooks));
        // The factory is consulted only during this build. One set later is stored but not called,
        // so it has to be in place before the first window() or show().
        if (makeAccuracyCard_)
            window_->setAccuracyCard(makeAccuracyCard_());
    }
    return *window_;
}

void SettingsWindowHost::show()
{
    window().present();
}

} // namespace sayloft
