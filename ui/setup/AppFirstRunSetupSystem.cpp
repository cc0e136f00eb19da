#include "ui/setup/AppFirstRunSetupSystem.h"

#include "pipeline/DictationController.h"
#include "platform/Permissions.h"
#include "platform/SettingsFile.h"
#include "services/AppSettings.h"
#include "services/LaunchKeys.h"

#include <QProcess>
#include <QStandardPaths>

namespace sayloft {

AppOnboardingSystem::AppOnboardingSystem(AppSettings& settings, SettingsFile& defaults, HistoryStore& history,
    DictationController& dictation, OnboardingHooks hooks)
    : settings_(settings)
    , defaults_(defaults)
    , history_(history)
    , dictation_(dictation)
    , hooks_(std::move(hooks))
{
}

bool AppOnboardingSystem::microphoneGranted() { return permissions::microphone(); }
bool AppOnboardingSystem::listenGranted() { return permissions::listen(); }
// Auto-paste is the paste keystroke posted through XTest; nothing else can type for us.
bool AppOnboardingSystem::postGranted() { return permissions::post(); }
bool AppOnboardingSystem::talkKeyLive() { return hooks_.talkKeyLive(); }
bool AppOnboardingSystem::listening() { return hooks_.listening(); }
void AppOnboardingSystem::startListening() { hooks_.startListening(); }
void AppOnboardingSystem::registerTalkKeyListener() { hooks_.registerTalkKeyListener(); }

QCoro::Task<bool> AppOnboardingSystem::verifyTalkKeyListenerLive()
{
    co_return co_await hooks_.verifyTalkKeyListenerLive();
}

bool AppOnboardingSystem::onboardingComplete() { return settings_.onboardingComplete(); }
void AppOnboardingSystem::setOnboardingComplete() { settings_.setOnboardingComplete(true); }
void AppOnboardingSystem::completeOnboarding() { hooks_.completeOnboarding(); }
bool AppOnboardingSystem::talkKeyListeningConfirmed() { return LaunchKeys::isTalkKeyListeningConfirmed(defaults_); }
void AppOnboardingSystem::confirmTalkKeyListening() { LaunchKeys::confirmTalkKeyListening(defaults_); }
void AppOnboardingSystem::resetRelaunchCount() { defaults_.setInteger(LaunchKeys::relaunchCount, 0); }
bool AppOnboardingSystem::canRelaunchSelf() { return hooks_.canRelaunchSelf(); }
bool AppOnboardingSystem::relaunchSelf() { return hooks_.relaunchSelf(); }
const std::vector<HistoryStore::Item>& AppOnboardingSystem::historyItems() { return history_.items(); }
std::optional<TextInserter::Outcome> AppOnboardingSystem::lastOutcome() { return dictation_.lastOutcome(); }
HotkeyChoice AppOnboardingSystem::hotkey() { return settings_.hotkey(); }
bool AppOnboardingSystem::microphoneFound() { return hooks_.microphoneFound ? hooks_.microphoneFound() : true; }

QCoro::Task<bool> AppOnboardingSystem::textFieldFocused()
{
    if (!hooks_.textFieldFocused)
        co_return false;
    co_return co_await hooks_.textFieldFocused();
}

std::optional<std::pair<QString, QStringList>> AppOnboardingSystem::settingsCommand(SettingsPane pane)
{
    // XInput2 and XTest are parts of the X server, not settings: no page can switch them on.
    if (pane != SettingsPane::microphone)
        return std::nullopt;
    const std::pair<const char*, QStringList> candidates[] = {
        { "gnome-control-center", { QStringLiteral("sound") } },
        { "systemsettings", { QStringLiteral("kcm_pulseaudio") } },
        { "pavucontrol", { QStringLiteral("--tab=4") } },
    };
    for (const auto& [name, arguments] : candidates) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return std::pair { program, arguments };
    }
    return std::nullopt;
}

bool AppOnboardingSystem::openSettingsPane(SettingsPane pane)
{
    const auto command = settingsCommand(pane);
    return command && QProcess::startDetached(command->first, command->second);
}

} // namespace sayloft
