#pragma once
// The first-run setup's state machine: which step is shown, the once-a-second permission
// poll that moves to the furthest step allowed, the talk-key check, the self-relaunch with
// its manual help, the test dictation and finishing. It holds no window; the view renders
// `card()` and calls the operations below. Main thread only.
#include "pipeline/TextInserter.h"
#include "platform/FocusedText.h"
#include "platform/base/Clock.h"
#include "services/words/HistoryStore.h"
#include "services/common/HotkeyChoice.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sayloft {

// The desktop's own settings pages the setup may open.
enum class SettingsPane { microphone, listenEvent, accessibility };

// What the setup asks of the rest of the application. The real one speaks to the
// composition root and the platform checks; tests fake it.
class FirstRunSetupSystem {
public:
    virtual ~FirstRunSetupSystem() = default;
    // The sound server answers and has a real input.
    virtual bool microphoneGranted() = 0;
    // An X11 session whose server offers XInput2 (the talk key can be noticed).
    virtual bool listenGranted() = 0;
    // XTest is there to post Ctrl+V.
    virtual bool postGranted() = 0;
    // The talk-key listener exists and its connection is up.
    virtual bool talkKeyLive() = 0;
    virtual bool listening() = 0;
    virtual void startListening() = 0;
    virtual void registerTalkKeyListener() = 0;
    virtual QCoro::Task<bool> verifyTalkKeyListenerLive() = 0;
    virtual bool onboardingComplete() = 0;
    virtual void setOnboardingComplete() = 0;
    virtual void completeOnboarding() = 0;
    virtual bool talkKeyListeningConfirmed() = 0;
    virtual void confirmTalkKeyListening() = 0;
    virtual void resetRelaunchCount() = 0;
    virtual bool canRelaunchSelf() = 0;
    virtual bool relaunchSelf() = 0;
    virtual const std::vector<HistoryStore::Item>& historyItems() = 0;
    virtual std::optional<TextInserter::Outcome> lastOutcome() = 0;
    // A capture source exists (the test dictation needs one; unlike the permission above,
    // the answer follows microphones being unplugged and plugged in).
    virtual bool microphoneFound() = 0;
    // Whether the element holding the keyboard focus takes typed text: where a paste keystroke landed.
    virtual QCoro::Task<FocusedEditability> focusedEditability() = 0;
    virtual HotkeyChoice hotkey() = 0;
    // Opens the desktop's own settings page; false when this desktop has none to open.
    virtual bool openSettingsPane(SettingsPane pane) = 0;
};

class FirstRunSetupModel : public QObject {
    Q_OBJECT
public:
    enum class Step { welcome, microphone, hotkey, autopaste, test, ready };
    static constexpr int stepCount = 6;
    // The screen shown: the relaunch screens take precedence over the step's card.
    enum class Card {
        welcome, microphoneRequest, microphoneOn, talkKeyRequest, talkKeySwitch, talkKeyReady,
        autoPasteRequest, autoPasteSwitch, autoPasteReady, testWaiting, testNoMicrophone, testResult, ready,
        relaunch, manualHelp
    };

    static constexpr double pollInterval = 1.0;
    static constexpr double probeGrace = 1.0;
    static constexpr double relaunchDelay = 0.7;
    static constexpr double relaunchDeadline = 4.0;

    FirstRunSetupModel(FirstRunSetupSystem& system, std::function<void()> onFinish);
    ~FirstRunSetupModel() override;

    static std::optional<Step> stepFromRaw(int raw);
    static const char* stepName(Step step);

    Step step() const { return step_; }
    Card card() const;
    bool micGranted() const { return micGranted_; }
    bool hotkeyGranted() const { return hotkeyGranted_; }
    bool postEventGranted() const { return postEventGranted_; }
    bool openedHotkeySettings() const { return openedHotkeySettings_; }
    bool openedAutopasteSettings() const { return openedAutopasteSettings_; }
    bool verifyingHotkey() const { return verifyingHotkey_; }
    const std::optional<QString>& testHeard() const { return testHeard_; }
    std::optional<TextInserter::Outcome> testOutcome() const { return testOutcome_; }
    // Where a pasted test dictation's keystroke went: a text field, something that takes no
    // text (the words are then only in the recent dictations), or a window that cannot tell.
    FocusedEditability testFocus() const { return testFocus_; }
    bool microphoneFound() const { return microphoneFound_; }
    bool relaunching() const { return relaunching_; }
    bool manualHelpNeeded() const { return manualHelpNeeded_; }
    // A settings page this desktop could not open (the view says what to do instead).
    std::optional<SettingsPane> unopenedPane() const { return unopenedPane_; }
    HotkeyChoice hotkey() const { return system_.hotkey(); }

    void refreshPermissions();
    Step furthestReachableStep() const;
    void advanceIfGranted();

    // The polling task: while the window is shown. Starting jumps to the furthest step.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return pollTimer_ != nullptr; }

    QCoro::Task<void> verifyHotkeyPermission();
    void relaunchToApply();
    void openSettingsFromHelp();
    void retryFromHelp();
    void backFromHelp();
    void setStep(Step step);
    void finishSetup();

    // The cards' actions.
    void turnOnMicrophone();
    void openTalkKeyListeningSettings();
    void registerAgainForTalkKeyListening();
    void checkTalkKey();
    void openAccessibilitySettings();
    void promptForAccessibility();
    void checkAutoPaste();
    void turnOnAutoPaste();
    void captureTestBaseline();
    void retryTest();
    void goToTestStep() { setStep(Step::test); }

signals:
    void changed();

private:
    void moveTo(Step step);
    void pollPass();
    void scheduleNextPoll();
    void showManualHelp();
    void openPane(SettingsPane pane);
    std::vector<QUuid> currentHistoryIds() const;
    QCoro::Task<void> confirmTestPaste();

    FirstRunSetupSystem& system_;
    std::function<void()> onFinish_;
    Step step_ = Step::welcome;
    bool micGranted_ = false;
    bool hotkeyGranted_ = false;
    bool postEventGranted_ = false;
    bool openedHotkeySettings_ = false;
    bool openedAutopasteSettings_ = false;
    std::optional<double> hotkeyProbeAt_; // continuous clock
    bool verifyingHotkey_ = false;
    std::optional<QString> testHeard_;
    std::optional<TextInserter::Outcome> testOutcome_;
    FocusedEditability testFocus_ = FocusedEditability::unknown;
    bool confirmingTestPaste_ = false;
    QString pendingTestHeard_; // the dictation whose paste is being confirmed
    int testGeneration_ = 0;   // "Try once more" drops a confirmation still running
    bool microphoneFound_ = true;
    // The ids in the history when the test started: a new dictation is a newest item not
    // among them (a full history never grows, so its count proves nothing).
    std::optional<std::vector<QUuid>> testBaseline_;
    bool relaunching_ = false;
    bool manualHelpNeeded_ = false;
    std::optional<SettingsPane> unopenedPane_;
    std::shared_ptr<TimerHandle> pollTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
