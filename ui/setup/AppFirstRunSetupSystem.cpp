/*
 * Connects the first-run setup to the running program by forwarding each question or action to
 * whoever owns the answer: the permission checks, the stored settings, the history, the dictation
 * controller or a hook. It keeps no progress of its own, so answers are looked up at each call.
 * The one real decision is in settingsCommand(), which picks a sound settings program that
 * openSettingsPane() then starts.
 */
#include "ui/setup/AppFirstRunSetupSystem.h"

#include "pipeline/DictationController.h"
#include "platform/Permissions.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/settings/LaunchKeys.h"

#include <QProcess>
#include <QStandardPaths>

namespace sayloft {

// The four objects are kept by reference and have to outlive this one; the hooks are moved in and
// owned here.
AppFirstRunSetupSystem::AppFirstRunSetupSystem(AppSettings& settings, SettingsFile& defaults, HistoryStore& history,
    DictationController& dictation, FirstRunSetupHooks hooks)
    : settings_(settings)
    , defaults_(defaults)
    , history_(history)
    , dictation_(dictation)
    , hooks_(std::move(hooks))
{
}

bool AppFirstRunSetupSystem::microphoneGranted() { return permissions::microphone(); }
bool AppFirstRunSetupSystem::listenGranted() { return permissions::listen(); }
// Auto-paste is the paste keystroke posted through XTest; nothing else can type for us.
bool AppFirstRunSetupSystem::postGranted() { return permissions::post(); }
// Called without a test, like most hooks here, so it has to be filled in. Only microphoneFound and
// focusedEditability may be left empty.
bool AppFirstRunSetupSystem::talkKeyLive() { return hooks_.talkKeyLive(); }
bool AppFirstRunSetupSystem::listening() { return hooks_.listening(); }
void AppFirstRunSetupSystem::startListening() { hooks_.startListening(); }
void AppFirstRunSetupSystem::registerTalkKeyListener() { hooks_.registerTalkKeyListener(); }

QCoro::Task<bool> AppFirstRunSetupSystem::verifyTalkKeyListenerLive()
{
    // The hook lives in this object, which therefore has to exist until the awaited task finishes.
    co_return co_await hooks_.verifyTalkKeyListenerLive();
}

bool AppFirstRunSetupSystem::onboardingComplete() { return settings_.onboardingComplete(); }
// Only stores the flag. completeOnboarding() runs the hook instead, and neither calls the other
// here.
void AppFirstRunSetupSystem::setOnboardingComplete() { settings_.setOnboardingComplete(true); }
void AppFirstRunSetupSystem::completeOnboarding() { hooks_.completeOnboarding(); }
bool AppFirstRunSetupSystem::talkKeyListeningConfirmed() { return LaunchKeys::isTalkKeyListeningConfirmed(defaults_); }
void AppFirstRunSetupSystem::confirmTalkKeyListening() { LaunchKeys::confirmTalkKeyListening(defaults_); }
void AppFirstRunSetupSystem::resetRelaunchCount() { defaults_.setInteger(LaunchKeys::relaunchCount, 0); }
bool AppFirstRunSetupSystem::canRelaunchSelf() { return hooks_.canRelaunchSelf(); }
bool AppFirstRunSetupSystem::relaunchSelf() { return hooks_.relaunchSelf(); }
const std::vector<HistoryStore::Item>& AppFirstRunSetupSystem::historyItems() { return history_.items(); }
std::optional<TextInserter::Outcome> AppFirstRunSetupSystem::lastOutcome() { return dictation_.lastOutcome(); }
HotkeyChoice AppFirstRunSetupSystem::hotkey() { return settings_.hotkey(); }
// Without a hook the microphone counts as found, so a missing answer is not reported as a missing
// device.
bool AppFirstRunSetupSystem::microphoneFound() { return hooks_.microphoneFound ? hooks_.microphoneFound() : true; }

QCoro::Task<FocusedEditability> AppFirstRunSetupSystem::focusedEditability()
{
    // With no hook to ask, the result is unknown rather than a guess either way.
    if (!hooks_.focusedEditability)
        co_return FocusedEditability::unknown;
    co_return co_await hooks_.focusedEditability();
}

std::optional<std::pair<QString, QStringList>> AppFirstRunSetupSystem::settingsCommand(SettingsPane pane)
{
    // XInput2 and XTest are parts of the X server, not settings: no page can switch them on.
    if (pane != SettingsPane::microphone)
        return std::nullopt;
    const std::pair<const char*, QStringList> candidates[] = {
        { "gnome-control-center", { QStringLiteral("sound") } },
        { "systemsettings", { QStringLiteral("kcm_pulseaudio") } },
        { "pavucontrol", { QStringLiteral("--tab=4") } },
    };
    // The first installed program wins, in the order listed. With gnome-control-center absent and
    // systemsettings present, the result is the latter's full path with kcm_pulseaudio. If none is
    // found, there is no command.
    for (const auto& [name, arguments] : candidates) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return std::pair { program, arguments };
    }
    return std::nullopt;
}

bool AppFirstRunSetupSystem::openSettingsPane(SettingsPane pane)
{
    const auto command = settingsCommand(pane);
    // Without a command nothing is started and the result is false. True means the process was
    // launched, not that its page has appeared; being detached, it keeps running if this program
    // quits.
    return command && QProcess::startDetached(command->first, command->second);
}

} // namespace sayloft
