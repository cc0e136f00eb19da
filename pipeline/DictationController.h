#pragma once
// The coordinator from talk-key requests to inserted text: it starts and ends recordings,
// drives each run from the final transcript to the paste, and shows the flashes that tell the
// user what happened. Run numbers and their watchdog, the paste queue and the microphone
// notices are its parts. Main thread only.
#include "audio/AudioRecorder.h"
#include "audio/CapturedAudio.h"
#include "pipeline/CursorContext.h"
#include "pipeline/DictationPasteQueue.h"
#include "pipeline/DictationRunTracker.h"
#include "pipeline/DictationStage.h"
#include "pipeline/DictationStatus.h"
#include "pipeline/MicrophoneNoticePolicy.h"
#include "pipeline/TextInserter.h"
#include "platform/base/Async.h"
#include "platform/base/SharedValue.h"
#include "services/common/MicrophoneSelection.h"
#include "services/support/SupportDiagnostics.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace sayloft {

class AppSettings;
class CorrectionsDictionary;
class FeedbackAudioStore;
class HistoryStore;
class TranscriptionEngine;
class SettingsFile;

class DictationController : public QObject {
    Q_OBJECT
public:
    using Outcome = TextInserter::Outcome;

    // Everything the controller works with; the environment passes the real services,
    // tests pass fakes.
    struct Services {
        std::unique_ptr<AudioRecorder> recorder;
        TranscriptionEngine* stt = nullptr;
        AppSettings* settings = nullptr;
        CorrectionsDictionary* dictionary = nullptr;
        HistoryStore* history = nullptr;
        FeedbackAudioStore* feedback = nullptr;
        SettingsFile* defaults = nullptr; // the Bluetooth notice's shown keys
        // TextInserter::insert.
        std::function<Outcome(const QString& text, bool allowPaste, std::optional<int> run)> insertText;
        // The text around the cursor, raced against 0.4 s off the main thread.
        std::function<QCoro::Task<CursorContext>()> captureCursorContext;
        // Accessibility trust or post-event access: the context is only read with one of them.
        std::function<bool()> mayReadCursorContext;
        std::function<bool()> microphoneAuthorized;
        // The sound server's last word on the chosen microphone: muted, at zero volume or neither
        // (never a wait).
        std::function<MicrophoneSilence()> microphoneSilence;
        std::function<void(SupportDiagnostics::Event, std::optional<int> run, std::optional<int64_t> milliseconds,
            std::optional<int64_t> value)>
            recordEvent;
    };

    explicit DictationController(Services services, QObject* parent = nullptr);
    ~DictationController() override;

    // Observable state.
    const DictationStatus& status() const { return status_; }
    const MicrophoneReadiness& microphoneReadiness() const { return microphoneReadiness_; }
    std::optional<Outcome> lastOutcome() const { return lastOutcome_; }
    bool processing() const { return processing_; }
    int runID() const { return runs_.lastRun(); }
    const std::set<int>& inflightRuns() const { return runs_.inflight(); }
    const std::set<int>& cancelledRuns() const { return runs_.abandoned(); }
    bool sttHeld() const { return sttHeld_; }
    bool recordStartPending() const { return recordStartPending_; }

    // Installed once by the environment: whether the talk key is held right now.
    std::function<bool()> isTalkKeyDown;

    // Talk-key entry points.
    void beginRecording();
    void endRecording();
    QCoro::Task<void> prewarm();
    void prewarmCorrections();

    // The one way a transient message reaches the user.
    void flash(const QString& text, double seconds);
    // Records the support event of a pipeline stage for a run.
    void recordStage(DictationStage stage, int run);

    static constexpr double shortTapSeconds = 0.18;
    static constexpr double noAudioSeconds = 5;
    static constexpr double runWatchdogSeconds = 18;
    static constexpr const char* bluetoothNoticeKey = MicrophoneNoticePolicy::shownKey;

    AudioRecorder& recorder() { return *services_.recorder; }

signals:
    void statusChanged();
    void microphoneReadinessChanged();
    void lastOutcomeChanged();
    void processingChanged();

private:
    // Recording lifecycle.
    void startRecording();
    void cancelDeferredBegin();
    void consumeDeferredBegin();
    void onFirstAudio(uint64_t generation, double requestedAt);
    // The recording's microphone went away: what was heard goes on to the run at once.
    void onMicrophoneLost();
    MicrophoneSilence microphoneSilence() const;
    // The start found the microphone muted or at zero volume: nothing is recorded, and the user
    // hears why at once.
    void refuseSilentStart(uint64_t generation, MicrophoneSilence silence);
    QCoro::Task<void> noAudioWatchdog(uint64_t generation);
    QCoro::Task<void> finishStreamingThenConsume();
    QCoro::Task<void> startStreaming(std::shared_ptr<LiveAudioStream> stream, AudioFormat format);
    void stopRecorderAndSettle();

    // The run.
    QCoro::Task<void> runPipeline(int run, double heldSeconds, uint64_t feedbackGeneration, CancelToken token);
    QCoro::Task<void> feedbackCaptureTask(int captureGeneration, uint64_t feedbackGeneration,
        SharedValue<std::optional<CapturedAudio>> result);
    QCoro::Task<void> settleHoldCaptureTask(int run, SharedValue<std::optional<CapturedAudio>> capture);
    QCoro::Task<void> settleHoldTimerTask(int run);
    void releaseSettleHold(int run);
    QCoro::Task<void> feedbackAttachTask(SharedValue<std::optional<CapturedAudio>> capture, QUuid id, uint64_t generation);
    // `engineGaveUp`: the recording was not read (time limit or failure), so it is kept for
    // feedback instead of being forgotten.
    void noWordsEnding(int run, uint64_t feedbackGeneration, const std::optional<MicrophoneNotice>& notice,
        bool engineGaveUp);
    // The run's last step, whatever its ending. The recording is forgotten unless it is kept.
    void finishRun(uint64_t feedbackGeneration, int run, bool keepRecording = false);
    // The watchdog abandoned a run: free a deferred begin and tell the user.
    void runAbandoned();

    // Microphone notices: flashed at once, or after the paste hint when nothing newer showed.
    // A notice with no key (a microphone lost mid-dictation) is shown every time.
    bool showMicrophoneNoticeIfNeeded(const MicrophoneNotice& notice);
    QCoro::Task<void> delayedNoticeTask(int epoch, QString messageText, MicrophoneNotice notice);

    // Starts a coroutine on the next turn of the event loop, as a new task on the main thread
    // would: the caller's remaining steps run first.
    template <typename F>
    void startTask(F&& start)
    {
        QMetaObject::invokeMethod(this, [start = std::forward<F>(start)]() mutable { start(); }, Qt::QueuedConnection);
    }

    // Setters that notify only on change.
    void setStatus(DictationStatus status);
    void setReadiness(MicrophoneReadiness readiness);
    void setProcessing(bool value);
    void setLastOutcome(std::optional<Outcome> outcome);

    void record(SupportDiagnostics::Event event, std::optional<int> run = std::nullopt,
        std::optional<int64_t> milliseconds = std::nullopt, std::optional<int64_t> value = std::nullopt);

    Services services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    DictationStatus status_;
    MicrophoneReadiness microphoneReadiness_;
    std::optional<Outcome> lastOutcome_;
    bool processing_ = false;
    DictationRunTracker runs_;
    DictationPasteQueue pasteQueue_;
    MicrophoneNoticePolicy notices_;
    bool sttHeld_ = false;
    std::optional<int> settleHoldRun_;
    bool recordStartPending_ = false;
    std::optional<double> pendingRequestedAt_; // uptime seconds
    int flashEpoch_ = 0;
    std::optional<double> recordingStartedAt_; // uptime seconds
    uint64_t feedbackCaptureGeneration_ = 0;
};

} // namespace sayloft
