#pragma once
// The first-run setup's view of the running application: the composition root, the Linux
// permission checks, the relaunch and the desktop's own settings pages.
#include "ui/OnboardingModel.h"

namespace sayloft {

class AppOnboardingSystem final : public OnboardingSystem {
public:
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
    HotkeyChoice hotkey() override;
    bool openSettingsPane(SettingsPane pane) override;

    // The program and arguments that open `pane` on this desktop; nothing when none exists.
    static std::optional<std::pair<QString, QStringList>> settingsCommand(SettingsPane pane);
};

} // namespace sayloft
