/*
 * Connects the first-run setup to the running application. The class adds no fields: each query
 * reads the current value from AppEnvironment, the permission checks or the settings file, and
 * each request goes straight to the same places, so the setup sees changes made elsewhere without
 * any refresh here. The one choice made here is which desktop program can show sound settings;
 * openSettingsPane asks settingsCommand for it and then launches it.
 */
#include "ui/AppOnboardingSystem.h"

#include "app/AppEnvironment.h"
#include "services/AppSettings.h"
#include "services/LaunchKeys.h"
#include "app/SelfRelaunch.h"
#include "pipeline/DictationController.h"
#include "platform/base/Clock.h"
#include "platform/Permissions.h"
#include "platform/SettingsFile.h"

#include <QProcess>
#include <QStandardPaths>

namespace sayloft {

bool AppOnboardingSystem::microphoneGranted() { return permissions::microphone(); }
bool AppOnboardingSystem::listenGranted() { return permissions::listen(); }
// Auto-paste is Ctrl+V posted through XTest; nothing else can type for us.
bool AppOnboardingSystem::postGranted() { return permissions::post(); }
bool AppOnboardingSystem::talkKeyLive() { return AppEnvironment::shared().talkKeyLive(); }
bool AppOnboardingSystem::listening() { return AppEnvironment::shared().listening(); }
void AppOnboardingSystem::startListening() { AppEnvironment::shared().startListening(); }
void AppOnboardingSystem::registerTalkKeyListener() { AppEnvironment::shared().registerTalkKeyListener(); }

QCoro::Task<bool> AppOnboardingSystem::verifyTalkKeyListenerLive()
{
    // The answer comes later: the caller is suspended until the environment has finished its
    // check.
    co_return co_await AppEnvironment::shared().verifyTalkKeyListenerLive();
}

bool AppOnboardingSystem::onboardingComplete() { return AppEnvironment::shared().settings().onboardingComplete(); }
// Stores the flag in the settings and nothing more; completeOnboarding below instead hands the
// step to AppEnvironment.
void AppOnboardingSystem::setOnboardingComplete() { AppEnvironment::shared().settings().setOnboardingComplete(true); }
void AppOnboardingSystem::completeOnboarding() { AppEnvironment::shared().completeOnboarding(); }
bool AppOnboardingSystem::talkKeyListeningConfirmed() { return LaunchKeys::isTalkKeyListeningConfirmed(SettingsFile::standard()); }
void AppOnboardingSystem::confirmTalkKeyListening() { LaunchKeys::confirmTalkKeyListening(SettingsFile::standard()); }
// Writes the counter directly in the settings file, the same file that canRelaunchSelf passes on
// below.
void AppOnboardingSystem::resetRelaunchCount() { SettingsFile::standard().setInteger(LaunchKeys::relaunchCount, 0); }
// Only asks whether a relaunch is allowed, given the settings file and the current time;
// relaunchSelf makes the attempt without repeating this question.
bool AppOnboardingSystem::canRelaunchSelf() { return SelfRelaunch::canRelaunchSelf(SettingsFile::standard(), clock().now()); }
bool AppOnboardingSystem::relaunchSelf() { return SelfRelaunch::relaunchSelf(); }
// Returns a reference to the list rather than a copy, so callers should read it at once and not
// keep it.
const std::vector<HistoryStore::Item>& AppOnboardingSystem::historyItems() { return AppEnvironment::shared().history().items(); }
std::optional<TextInserter::Outcome> AppOnboardingSystem::lastOutcome() { return AppEnvironment::shared().dictation().lastOutcome(); }
HotkeyChoice AppOnboardingSystem::hotkey() { return AppEnvironment::shared().settings().hotkey(); }

std::optional<std::pair<QString, QStringList>> AppOnboardingSystem::settingsCommand(SettingsPane pane)
{
    // XInput2 and XTest are parts of the X server, not settings: no page can switch them on.
    if (pane != SettingsPane::microphone)
        return std::nullopt;
    // Listed in order of preference, each with the arguments for its own sound page. With only
    // pavucontrol installed, the first two lookups come back empty and the third entry is
    // returned.
    const std::pair<const char*, QStringList> candidates[] = {
        { "gnome-control-center", { QStringLiteral("sound") } },
        { "systemsettings", { QStringLiteral("kcm_pulseaudio") } },
        { "pavucontrol", { QStringLiteral("--tab=4") } },
    };
    for (const auto& [name, arguments] : candidates) {
        // Searches PATH and gives the full path, or an empty string when the program is not
        // installed.
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return std::pair { program, arguments };
    }
    return std::nullopt;
}

bool AppOnboardingSystem::openSettingsPane(SettingsPane pane)
{
    const auto command = settingsCommand(pane);
    // False both when no program was found and when it could not be started. The test of command
    // comes first because an empty optional must not be dereferenced. A detached program keeps
    // running after the application quits.
    return command && QProcess::startDetached(command->first, command->second);
}

} // namespace sayloft
