/*
 * Derives the step and the card to show from permission flags it reads through
 * FirstRunSetupSystem. Each poll pass re-reads the flags, moves on by at most one step and
 * schedules the next pass; the cards' actions change the same members in between and announce it
 * through `changed()`. The flags start out false, so startPolling() or refreshPermissions() has to
 * run before furthestReachableStep() or finishSetup() can give a useful answer. Timers and
 * coroutines that finish later check the shared `alive_` flag before they touch the object.
 */
#include "ui/setup/FirstRunSetupModel.h"

#include "platform/base/Log.h"

#include <algorithm>

namespace sayloft {

FirstRunSetupModel::FirstRunSetupModel(FirstRunSetupSystem& system, std::function<void()> onFinish)
    : system_(system)
    , onFinish_(std::move(onFinish))
{
}

// The relaunch timers' handles are not kept, so they cannot be cancelled here. They and the
// suspended coroutines find `*alive_` false, or the weak pointer expired, and return without using
// `this`.
FirstRunSetupModel::~FirstRunSetupModel()
{
    *alive_ = false;
    stopPolling();
}

std::optional<FirstRunSetupModel::Step> FirstRunSetupModel::stepFromRaw(int raw)
{
    // The check has to come before the cast: 5 gives `ready`, while -1 and 6 give nothing.
    // `stepCount` must grow together with the enum.
    if (raw < 0 || raw >= stepCount)
        return std::nullopt;
    return static_cast<Step>(raw);
}

FirstRunSetupModel::Card FirstRunSetupModel::card() const
{
    // `relaunching_` is tested first, so it hides both the manual help and the step's own card
    // until it is cleared.
    if (relaunching_)
        return Card::relaunch;
    if (manualHelpNeeded_)
        return Card::manualHelp;
    switch (step_) {
    case Step::welcome: return Card::welcome;
    case Step::microphone: return micGranted_ ? Card::microphoneOn : Card::microphoneRequest;
    case Step::hotkey:
        if (hotkeyGranted_)
            return Card::talkKeyReady;
        return openedHotkeySettings_ ? Card::talkKeySwitch : Card::talkKeyRequest;
    case Step::autopaste:
        if (postEventGranted_)
            return Card::autoPasteReady;
        return openedAutopasteSettings_ ? Card::autoPasteSwitch : Card::autoPasteRequest;
    case Step::test:
        if (testHeard_)
            return Card::testResult;
        return microphoneFound_ ? Card::testWaiting : Card::testNoMicrophone;
    case Step::ready: return Card::ready;
    }
    return Card::welcome;
}

const char* FirstRunSetupModel::stepName(Step step)
{
    switch (step) {
    case Step::welcome: return "welcome";
    case Step::microphone: return "microphone";
    case Step::hotkey: return "hotkey";
    case Step::autopaste: return "autopaste";
    case Step::test: return "test";
    case Step::ready: return "ready";
    }
    return "welcome";
}

void FirstRunSetupModel::moveTo(Step step)
{
    if (step == step_)
        return;
    step_ = step;
    applog::info(std::string("setup step=") + stepName(step));
    emit changed();
}

void FirstRunSetupModel::refreshPermissions()
{
    const bool mic = system_.microphoneGranted();
    // A listener made by our own registration counts only after the grace period.
    const bool probeSettled = !hotkeyProbeAt_ || clock().continuous() - *hotkeyProbeAt_ >= probeGrace;
    // With a registration at 10.0 on the continuous clock, a live listener counts from 11.0 on.
    // listenGranted() is not held back by this wait.
    const bool liveTap = system_.talkKeyLive() && probeSettled;
    const bool hotkey = system_.listenGranted() || liveTap;
    if (hotkey && !system_.talkKeyListeningConfirmed())
        system_.confirmTalkKeyListening();
    const bool post = system_.postGranted();
    const bool found = system_.microphoneFound();
    // Passes that find nothing new end here, so the view is not redrawn once a second for
    // unchanged flags.
    if (mic == micGranted_ && hotkey == hotkeyGranted_ && post == postEventGranted_ && found == microphoneFound_)
        return;
    if (found != microphoneFound_)
        applog::info(std::string("setup microphone found=") + applog::boolText(found));
    microphoneFound_ = found;
    micGranted_ = mic;
    hotkeyGranted_ = hotkey;
    postEventGranted_ = post;
    emit changed();
}

FirstRunSetupModel::Step FirstRunSetupModel::furthestReachableStep() const
{
    // Without a microphone the welcome card stays if it is showing; a later step falls back to
    // `microphone`. The result is never `ready`, which is not reached through permissions.
    if (!micGranted_)
        return step_ == Step::welcome ? Step::welcome : Step::microphone;
    if (!hotkeyGranted_)
        return Step::hotkey;
    return postEventGranted_ ? Step::test : Step::autopaste;
}

void FirstRunSetupModel::advanceIfGranted()
{
    // One pass takes one step: with all three permissions present, a setup standing at
    // `microphone` needs three passes to reach `test`. `welcome`, `test` and `ready` are not left
    // from here.
    Step next = step_;
    if (step_ == Step::microphone && micGranted_)
        next = Step::hotkey;
    else if (step_ == Step::hotkey && hotkeyGranted_)
        next = Step::autopaste;
    else if (step_ == Step::autopaste && postEventGranted_)
        next = Step::test;
    moveTo(next);

    // The talk key works as soon as its two permissions exist, before the user finishes.
    if (micGranted_ && hotkeyGranted_) {
        if (!system_.onboardingComplete())
            system_.setOnboardingComplete();
        if (!system_.listening())
            system_.startListening();
    }

    if (step_ != Step::test)
        return;
    // The first pass on the test step records the existing history, so dictations made before it
    // do not count as the test.
    if (!testBaseline_)
        testBaseline_ = currentHistoryIds();
    if (testHeard_ || confirmingTestPaste_)
        return;
    const auto& items = system_.historyItems();
    if (items.empty())
        return;
    // Only the front item is compared. With a baseline of A and B, a new C counts as heard, but
    // deleting A and so bringing B to the front does not.
    const HistoryStore::Item& newest = items.front();
    if (std::find(testBaseline_->begin(), testBaseline_->end(), newest.id) != testBaseline_->end())
        return;
    testOutcome_ = system_.lastOutcome();
    testFocus_ = FocusedEditability::unknown;
    if (testOutcome_ == TextInserter::Outcome::pastedAtCursor) {
        // A posted Ctrl+V is no proof: with no text field focused (the setup window itself,
        // most often) the words went nowhere visible. Ask before claiming it.
        pendingTestHeard_ = newest.text;
        confirmTestPaste();
        return;
    }
    testHeard_ = newest.text;
    applog::info("setup test dictation heard");
    emit changed();
}

QCoro::Task<void> FirstRunSetupModel::confirmTestPaste()
{
    std::weak_ptr<bool> alive = alive_;
    // A QCoro task runs at once up to its first suspension, so `confirmingTestPaste_` is set
    // before the caller returns and the next poll pass cannot start a second confirmation.
    const int generation = testGeneration_;
    confirmingTestPaste_ = true;
    const FocusedEditability focus = co_await system_.focusedEditability();
    // A retry during the wait has raised the generation, say from 0 to 1. The old run then leaves
    // without clearing `confirmingTestPaste_`, because that flag may already belong to a newer
    // confirmation.
    if (alive.expired() || !*alive.lock() || generation != testGeneration_)
        co_return;
    confirmingTestPaste_ = false;
    testFocus_ = focus;
    testHeard_ = pendingTestHeard_;
    applog::info(std::string("setup test dictation heard inTextField=")
        + (focus == FocusedEditability::unknown ? "unknown" : applog::boolText(focus == FocusedEditability::editable)));
    emit changed();
}

void FirstRunSetupModel::startPolling()
{
    // Cancelling first keeps a repeated start from leaving two timer chains running. The flags are
    // then refreshed before the jump, because furthestReachableStep() reads only the stored
    // values.
    stopPolling();
    refreshPermissions();
    moveTo(furthestReachableStep());
    if (!hotkeyGranted_) {
        // Registering lists us with the desktop's listener; its first seconds prove nothing.
        hotkeyProbeAt_ = clock().continuous();
        system_.registerTalkKeyListener();
    }
    pollPass();
}

void FirstRunSetupModel::stopPolling()
{
    if (pollTimer_)
        pollTimer_->cancel();
    // An empty handle is what isPolling() reports on, and a timer callback that still arrives sees
    // it and does nothing.
    pollTimer_.reset();
}

void FirstRunSetupModel::pollPass()
{
    refreshPermissions();
    if (!relaunching_)
        advanceIfGranted();
    scheduleNextPoll();
}

void FirstRunSetupModel::scheduleNextPoll()
{
    std::weak_ptr<bool> alive = alive_;
    // The timer fires once and pollPass() arms the next one, so the interval counts from the end
    // of a pass and passes cannot pile up.
    pollTimer_ = clock().schedule(pollInterval, [this, alive] {
        if (alive.expired() || !*alive.lock() || !pollTimer_)
            return;
        pollPass();
    });
}

QCoro::Task<void> FirstRunSetupModel::verifyHotkeyPermission()
{
    std::weak_ptr<bool> alive = alive_;
    hotkeyProbeAt_ = clock().continuous();
    const bool live = co_await system_.verifyTalkKeyListenerLive();
    if (alive.expired() || !*alive.lock())
        co_return;
    // The awaited answer already includes the one-second wait, so it is taken directly instead of
    // going through the grace check in refreshPermissions().
    if (live || system_.listenGranted()) {
        hotkeyGranted_ = true;
        moveTo(Step::autopaste);
    } else {
        relaunchToApply();
    }
    verifyingHotkey_ = false;
    emit changed();
}

void FirstRunSetupModel::showManualHelp()
{
    // card() looks at `relaunching_` first, so the manual help would stay hidden if this were left
    // set.
    relaunching_ = false;
    manualHelpNeeded_ = true;
    emit changed();
}

void FirstRunSetupModel::relaunchToApply()
{
    if (!system_.canRelaunchSelf()) {
        showManualHelp();
        return;
    }
    relaunching_ = true;
    emit changed();
    std::weak_ptr<bool> alive = alive_;
    // The relaunch card is up for 0.7 s before the attempt. A refusal brings the manual help at
    // once; if relaunchSelf() reports success but this process is still here at 4 s, the second
    // timer brings it instead.
    clock().schedule(relaunchDelay, [this, alive] {
        if (alive.expired() || !*alive.lock())
            return;
        if (!system_.relaunchSelf())
            showManualHelp();
    });
    clock().schedule(relaunchDeadline, [this, alive] {
        if (alive.expired() || !*alive.lock())
            return;
        if (relaunching_)
            showManualHelp();
    });
}

void FirstRunSetupModel::openPane(SettingsPane pane)
{
    const bool opened = system_.openSettingsPane(pane);
    const std::optional<SettingsPane> unopened = opened ? std::nullopt : std::optional(pane);
    if (unopened != unopenedPane_) {
        unopenedPane_ = unopened;
        emit changed();
    }
}

void FirstRunSetupModel::openSettingsFromHelp()
{
    if (step_ == Step::hotkey)
        openPane(SettingsPane::listenEvent);
    else if (step_ == Step::autopaste)
        openPane(SettingsPane::accessibility);
}

void FirstRunSetupModel::retryFromHelp()
{
    // Nothing is relaunched here. The count is reset and the step returns to its "switch" card,
    // from where the user can run the check again.
    system_.resetRelaunchCount();
    manualHelpNeeded_ = false;
    if (step_ == Step::hotkey)
        openedHotkeySettings_ = true;
    if (step_ == Step::autopaste)
        openedAutopasteSettings_ = true;
    emit changed();
}

void FirstRunSetupModel::backFromHelp()
{
    manualHelpNeeded_ = false;
    emit changed();
}

void FirstRunSetupModel::setStep(Step step)
{
    if (step == step_)
        return;
    // The notice about a page that could not be opened belongs to the step being left.
    unopenedPane_.reset();
    moveTo(step);
}

void FirstRunSetupModel::finishSetup()
{
    // Auto-paste is not required to finish. The decision uses the flags of the last refresh, not a
    // fresh reading.
    if (micGranted_ && hotkeyGranted_) {
        system_.completeOnboarding();
        if (!system_.onboardingComplete())
            system_.setOnboardingComplete();
        if (!system_.listening())
            system_.startListening();
        applog::info("setup finished");
        if (onFinish_)
            onFinish_();
        return;
    }
    // Back to the first missing permission; the microphone and the talk key are required.
    moveTo(furthestReachableStep());
}

void FirstRunSetupModel::turnOnMicrophone()
{
    // No prompt exists on Linux: the sound settings are where a microphone is chosen.
    openPane(SettingsPane::microphone);
}

void FirstRunSetupModel::openTalkKeyListeningSettings()
{
    // Registering restarts the grace period, so the stamp is set first. The card changes to its
    // "switch" form even if no page opened; `unopenedPane_` tells the view about that.
    hotkeyProbeAt_ = clock().continuous();
    system_.registerTalkKeyListener();
    openPane(SettingsPane::listenEvent);
    openedHotkeySettings_ = true;
    emit changed();
}

void FirstRunSetupModel::registerAgainForTalkKeyListening()
{
    hotkeyProbeAt_ = clock().continuous();
    system_.registerTalkKeyListener();
}

void FirstRunSetupModel::checkTalkKey()
{
    // One check at a time: the flag stays set until verifyHotkeyPermission() has its answer and
    // clears it.
    if (verifyingHotkey_)
        return;
    verifyingHotkey_ = true;
    emit changed();
    verifyHotkeyPermission();
}

void FirstRunSetupModel::openAccessibilitySettings()
{
    openPane(SettingsPane::accessibility);
    openedAutopasteSettings_ = true;
    emit changed();
}

void FirstRunSetupModel::promptForAccessibility()
{
    // Linux has no prompt to show: re-reading the permission is all there is.
    refreshPermissions();
}

void FirstRunSetupModel::checkAutoPaste()
{
    // Reading now spares the user the wait for the next poll pass, and avoids a relaunch when the
    // permission has just arrived.
    refreshPermissions();
    if (postEventGranted_)
        setStep(Step::test);
    else
        relaunchToApply();
}

void FirstRunSetupModel::turnOnAutoPaste()
{
    openPane(SettingsPane::accessibility);
}

void FirstRunSetupModel::captureTestBaseline()
{
    // An existing baseline is kept, since replacing it could swallow a test dictation already
    // made; only retryTest() overwrites it.
    if (!testBaseline_)
        testBaseline_ = currentHistoryIds();
}

void FirstRunSetupModel::retryTest()
{
    testHeard_.reset();
    testOutcome_.reset();
    testFocus_ = FocusedEditability::unknown;
    // The confirmation dropped by the new generation will not clear this flag itself, and while it
    // is set advanceIfGranted() ignores new dictations.
    confirmingTestPaste_ = false;
    ++testGeneration_;
    testBaseline_ = currentHistoryIds();
    emit changed();
}

std::vector<QUuid> FirstRunSetupModel::currentHistoryIds() const
{
    std::vector<QUuid> ids;
    for (const HistoryStore::Item& item : system_.historyItems())
        ids.push_back(item.id);
    return ids;
}

} // namespace sayloft
