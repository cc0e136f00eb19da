#pragma once
// What the first-run setup needs from the composition root: the talk-key listener it owns
// and the self-relaunch. Installed by app/; every hook runs on the main thread.
#include "platform/FocusedText.h"

#include <QCoroTask>

#include <functional>

namespace sayloft {

struct FirstRunSetupHooks {
    // The talk-key listener exists and its connection is up.
    std::function<bool()> talkKeyLive;
    // The talk key is being listened for.
    std::function<bool()> listening;
    std::function<void()> startListening;
    std::function<void()> registerTalkKeyListener;
    // Registers again and answers, a second later, whether the listener is live.
    std::function<QCoro::Task<bool>()> verifyTalkKeyListenerLive;
    // Marks the setup finished.
    std::function<void()> completeOnboarding;
    // Whether the rate limit allows a relaunch now.
    std::function<bool()> canRelaunchSelf;
    // Starts the relaunch; false when it could not (the setup shows its manual help).
    std::function<bool()> relaunchSelf;
    // The sound server offers a microphone (a cached answer, followed through its events).
    std::function<bool()> microphoneFound;
    // Whether the element holding the keyboard focus right now takes typed text (off the main thread).
    std::function<QCoro::Task<FocusedEditability>()> focusedEditability;
};

} // namespace sayloft
