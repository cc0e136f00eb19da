/*
 * Keeps the state of the setup in public fields: a test sets them, the overrides report them, and
 * the action calls change or count them. Relaunching goes further, since its limit is checked and
 * recorded in the SettingsFile against the current clock. dictate() plays a finished dictation by
 * updating the history and the last outcome together.
 */
#pragma once
// A desktop for the first-run setup that answers what a test sets: permissions, a history,
// the relaunch (under the real rate limit, in the given defaults) and the settings pages.
#include "ui/setup/FirstRunSetupModel.h"

#include "app/SelfRelaunch.h"
#include "platform/base/Async.h"
#include "platform/base/Clock.h"
#include "platform/SettingsFile.h"
#include "services/settings/LaunchKeys.h"

namespace sayloft::testing {

class FakeFirstRunSetupSystem : public FirstRunSetupSystem {
public:
    explicit FakeFirstRunSetupSystem(SettingsFile& defaults) : defaults(defaults) {}

    bool microphoneGranted() override { return mic; }
    bool listenGranted() override { return listen; }
    bool postGranted() override { return post; }
    bool talkKeyLive() override { return live; }
    bool listening() override { return isListening; }
    void startListening() override { ++startListeningCalls; isListening = true; }
    void registerTalkKeyListener() override
    {
        ++registrations;
        // Registering can turn `live` on but never off; without liveOnRegister it is only counted.
        live = live || liveOnRegister;
    }
    QCoro::Task<bool> verifyTalkKeyListenerLive() override
    {
        // verifyAnswer is read after the sleep, so a test can still change it during the wait.
        // `live` has no part in the answer.
        co_await sleepFor(1.0);
        co_return verifyAnswer;
    }
    bool onboardingComplete() override { return complete; }
    void setOnboardingComplete() override { complete = true; }
    // Sets `finished`, not `complete`, so a test can tell this call from setOnboardingComplete().
    void completeOnboarding() override { finished = true; }
    bool talkKeyListeningConfirmed() override { return confirmed; }
    void confirmTalkKeyListening() override { ++confirmations; confirmed = true; }
    void resetRelaunchCount() override { defaults.setInteger(LaunchKeys::relaunchCount, 0); }
    bool canRelaunchSelf() override { return SelfRelaunch::canRelaunchSelf(defaults, clock().now()); }
    bool relaunchSelf() override
    {
        // Counted before the checks, so refused attempts show up too. Only a relaunch that starts
        // reaches recordRelaunch(), so a refused one is not recorded against the limit.
        ++relaunchAttempts;
        if (!canRelaunchSelf() || !relaunchStarts)
            return false;
        SelfRelaunch::recordRelaunch(defaults, clock().now());
        return true;
    }
    const std::vector<HistoryStore::Item>& historyItems() override { return history; }
    std::optional<TextInserter::Outcome> lastOutcome() override { return outcome; }
    HotkeyChoice hotkey() override { return key; }
    bool microphoneFound() override { return microphonePresent; }
    QCoro::Task<FocusedEditability> focusedEditability() override
    {
        ++focusChecks;
        co_return focus;
    }
    bool openSettingsPane(SettingsPane pane) override
    {
        // Recorded even when paneExists is false and the call reports failure.
        opened.push_back(pane);
        return paneExists;
    }

    void dictate(const QString& text, TextInserter::Outcome how = TextInserter::Outcome::pastedAtCursor)
    {
        // Newest first, so trimming at the back drops the oldest item. Each call adds one item, so
        // removing one is enough to stay within the cap.
        history.insert(history.begin(), HistoryStore::Item { QUuid::createUuid(), text, 0, {}, {}, {}, {} });
        if (history.size() > HistoryStore::cap)
            history.pop_back();
        outcome = how;
    }

    // Held by reference, so it must outlive this object. A second fake built on the same settings
    // sees the relaunches recorded by the first.
    SettingsFile& defaults;
    bool mic = false, listen = false, post = false, live = false, isListening = false;
    bool verifyAnswer = false, complete = false, finished = false, confirmed = false;
    bool relaunchStarts = true, paneExists = true;
    bool liveOnRegister = false; // registering creates a live listener
    int startListeningCalls = 0, registrations = 0, confirmations = 0, relaunchAttempts = 0;
    std::vector<HistoryStore::Item> history;
    std::optional<TextInserter::Outcome> outcome;
    std::vector<SettingsPane> opened;
    HotkeyChoice key = HotkeyChoice::rightControl;
    bool microphonePresent = true;
    FocusedEditability focus = FocusedEditability::editable;
    int focusChecks = 0;
};

} // namespace sayloft::testing
