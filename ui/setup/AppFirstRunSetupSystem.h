#pragma once
// The first-run setup's view of the running application: the services the composition root
// hands it, the Linux permission checks, its hooks and the desktop's own settings pages.
// Main thread only.
#include "ui/setup/FirstRunSetupHooks.h"
#include "ui/setup/FirstRunSetupModel.h"

namespace sayloft {

class AppSettings;
class DictationController;
class SettingsFile;

class AppFirstRunSetupSystem final : public FirstRunSetupSystem {
public:
    AppFirstRunSetupSystem(AppSettings& settings, SettingsFile& defaults, HistoryStore& history,
        DictationController& dictation, FirstRunSetupHooks hooks);

    bool microphoneGranted() override;
    bool listenGranted() override;
    bool postGranted() override;
    bool talkKeyLive() override;
    bool listening() override;
    void startListening() override;
    void registerTalkKeyListener() override;
    QCoro::Task<bool> verifyTalkKeyListenerLive() override;
    bool onboardingComplete() override;
    void setOnboardingComplete() override;
    void completeOnboarding() override;
    bool talkKeyListeningConfirmed() override;
    void confirmTalkKeyListening() override;
    void resetRelaunchCount() override;
    bool canRelaunchSelf() override;
    bool relaunchSelf() override;
    const std::vector<HistoryStore::Item>& historyItems() override;
    std::optional<TextInserter::Outcome> lastOutcome() override;
    bool microphoneFound() override;
    QCoro::Task<FocusedEditability> focusedEditability() override;
    HotkeyChoice hotkey() override;
    bool openSettingsPane(SettingsPane pane) override;

    // The program and arguments that open `pane` on this desktop; nothing when none exists.
    static std::optional<std::pair<QString, QStringList>> settingsCommand(SettingsPane pane);

private:
    AppSettings& settings_;
    SettingsFile& defaults_;
    HistoryStore& history_;
    DictationController& dictation_;
    FirstRunSetupHooks hooks_;
};

} // namespace sayloft
