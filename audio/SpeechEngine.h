#pragma once
// Speech to text on this computer: live recognition of a recording's buffers while the user
// speaks, and transcription of a recorded WAV file, English only, on the on-device recogniser.
//
// Runs on the main thread. Its calls may interleave while one of them waits (for the
// recogniser, the finalisation coordinator or a time limit); decoding runs on two workers of
// its own, one for live sessions and one for files, so a file can be transcribed while a
// stuck live session is still quarantined.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/StreamingFinalizationCoordinator.h"
#include "audio/StreamingTask.h"
#include "audio/TranscriptionEngine.h"
#include "platform/base/Async.h"
#include "platform/SpeechRecognizer.h"

namespace sayloft {

class SpeechEngine final : public TranscriptionEngine {
public:
    static constexpr double finalizeTimeout = 3.0;
    // However busy a live decode looks, the finish waits no longer than this: a dictation's run
    // (its tail at most 0.4 s, this wait, then the recording's fallback with its 7 s) still ends
    // within the run watchdog's 18 s. A first dictation waits for its decoder about 2 s at most on
    // two loaded cores under the sanitizers; the decoder keeps up with the microphone otherwise.
    static constexpr double finalizeCeiling = 10.0;
    static constexpr double fileAnalysisTimeout = 6.0;
    static constexpr std::size_t warmUpFrames = 4800; // 0.3 s of silence at 16 kHz
    // How long the engine's end waits for its workers, both together: a live session ends at
    // once on its cancellation, but a decoder being built (the warm-up's) cannot be stopped and
    // takes about a second. One still busy then is left to finish by itself with what it holds
    // (SerialQueue::workersLeftRunning).
    static constexpr double endCeiling = 1.5;

    // Decodes with `recognizer` (the application's on-device one; tests give a fake).
    explicit SpeechEngine(std::shared_ptr<SpeechRecognizer> recognizer);
    ~SpeechEngine() override; // waits for its workers at most endCeiling
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    // Creates the model's decoder and transcribes a short silent file, so the first
    // dictation pays for neither; a live session started meanwhile begins decoding once it
    // has ended. Errors are swallowed; no guard against a second call.
    QCoro::Task<void> prewarm() override;

    // The file's words, trimmed. Fails when the model is unavailable or the file cannot be
    // read as a 16 kHz mono 16-bit WAV; an analysis still busy after 6 s gives empty text.
    QCoro::Task<FileTranscription> transcribe(std::string filePath) override;

    // Starts a live session on the recording's buffers, unless a stuck finaliser is still
    // quarantined or the format cannot be converted (each logged; no session then). The session
    // is stored before the model is checked or a decoder built; an unavailable model ends it
    // with no words (logged). A session still stored is replaced, not cancelled.
    QCoro::Task<void> startStreaming(std::shared_ptr<LiveAudioStream> buffers, AudioFormat format) override;

    // The live session's text, waiting for it while the session progresses (decodes a backlog,
    // builds its decoder), at most 3 s without progress and 10 s in all: `text`, `timedOut`,
    // `noResult` (no session) or `skippedForQuarantine` (once, after a start refused by the
    // quarantine).
    QCoro::Task<StreamingFinish> finishStreaming() override;

    // Writes "znq-warm-<UUID>.wav" (4800 zero samples, 16 kHz mono 16-bit) to the temporary
    // folder. Nothing when it cannot be written.
    static std::optional<std::string> makeSilentWAV();

    bool assetsReady() const { return assetsReady_; }
    struct WarmUp;
    const StreamingFinalizationCoordinator& finalization() const { return *finalization_; }

private:
    QCoro::Task<std::optional<std::string>> ensureAssets(SerialQueue& queue);
    void forgetFinishedSessions();

    std::shared_ptr<SpeechRecognizer> recognizer_;
    bool assetsReady_ = false;
    StreamingTaskHandle streamTask_;
    bool streamingSkippedForQuarantine_ = false;
    std::unique_ptr<StreamingFinalizationCoordinator> finalization_;
    std::unique_ptr<SerialQueue> liveQueue_;
    std::unique_ptr<SerialQueue> fileQueue_;
    std::shared_ptr<WarmUp> warmUp_; // shared with the live worker
    // Every live session started and not yet ended: cancelled when the engine goes, so its
    // worker can be joined.
    std::vector<std::weak_ptr<StreamingTask>> sessions_;
    // False once the engine is gone: its coroutines still waiting on a worker resume afterwards
    // (each holds a copy) and must then touch none of its members.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
