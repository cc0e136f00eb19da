#pragma once
// The support event log: a small append-only record of technical events, written off the
// calling thread as JSON Lines under $XDG_DATA_HOME/Sayloft/SupportDiagnostics.
#include <cstdint>
#include <optional>
#include <string_view>

namespace sayloft {

class SupportDiagnostics {
public:
    // Stored as their names; new cases go at the end so stored logs keep their meaning.
    enum class Event {
        launch, launchRejected, instanceGuardUnavailable, terminating,
        inputTapStarted, inputTapStopped, inputTapTimedOut, inputTapDisabled,
        talkDown, talkUp,
        recordRequested, recordDeferred, microphoneRequested, microphoneReady, microphoneFailed,
        microphoneNoAudio, microphonePermission, microphoneFallback,
        pipelineBegin, finalize, finalizeTimeout, wavWrite, wavTranscribe, context, cleanup, insert, done,
        pipelineStalled, pasteQueued, pasteRequested, commandVPosted, clipboardOnly,
        clipboardRestoreArmed, clipboardRestored, clipboardRestoreSkipped,
        menuOpened, menuClosed, menuDictate, menuMyWords, wordAdded, wordRemoved,
        mainResponseDelayed, mainResponseRecovered, monitorGap,
    };

    static SupportDiagnostics& shared();

    // Fire-and-forget from any thread: never waits on disk, never fails.
    void record(Event event, std::optional<int> run = std::nullopt,
        std::optional<int64_t> milliseconds = std::nullopt, std::optional<int64_t> value = std::nullopt);
};

std::string_view eventName(SupportDiagnostics::Event event);

} // namespace sayloft
