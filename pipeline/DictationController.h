#pragma once
// The state machine from talk-key edges to inserted text: recordings, numbered runs, their
// watchdogs, the paste queue and the flashes that tell the user what happened. Main thread only.
#include "services/SupportDiagnostics.h"
#include "audio/AudioRecorder.h"
#include "audio/CapturedAudio.h"
#include "services/MicrophoneSelection.h"
#include "pipeline/CursorContext.h"
#include "pipeline/DictationStatus.h"
#include "pipeline/TextInserter.h"
#include "platform/base/Async.h"
#include "platform/base/SharedValue.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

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
        std::function<void(SupportDiagnostics::Event, std::optional<int> run, std::optional<int64_t> milliseconds,
            std::optional<int64_t> value)>
            recordEvent;
    };
    // The real services around the given engine and stores.
    static Services standardServices(TranscriptionEngine& stt, AppSettings& settings,
        CorrectionsDictionary& dictionary, HistoryStore& history);

    explicit DictationController(Services services, QObject* parent = nullptr);
    ~DictationController() override;

    // Observable state.
    const DictationStatus& status() const { return status_; }
    const MicrophoneReadiness& microphoneReadiness() const { return microphoneReadiness_; }
    std::optional<Outcome> lastOutcome() const { return lastOutcome_; }
    bool processing() const { return processing_; }
    int runID() const { return runID_; }
    const std::set<int>& inflightRuns() const { return inflightRuns_; }
    const std::set<int>& cancelledRuns() const { return cancelledRuns_; }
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
    // Records the support event of a pipeline stage ("begin", "finalize", …) for a run.
    void recordStage(const QString& stage, int run);

    static constexpr double shortTapSeconds = 0.18;
    static constexpr double noAudioSeconds = 5;
    static constexpr double runWatchdogSeconds = 18;
    static constexpr const char* bluetoothNoticeKey = "btMicNoticeShownFor";

    AudioRecorder& recorder() { return *services_.recorder; }

signals:
    void statusChanged();
    void microphoneReadinessChanged();
    void lastOutcomeChanged();
    void processingChanged();

private:
    struct Notice {
        QString key;
        QString text;
    };

    // Recording lifecycle.
    void startRecording();
    void cancelDeferredBegin();
    void consumeDeferredBegin();
    void onFirstAudio(uint64_t generation, double requestedAt);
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
    // The WAV fallback: the raw transcript from the recording itself (possibly empty).
    QCoro::Task<QString> wavFallback(int run, SharedValue<std::optional<CapturedAudio>> capture, CancelToken token);
    void noWordsEnding(int run, uint64_t feedbackGeneration, const std::optional<Notice>& notice);
    QString cleanTranscript(const QString& raw, const CursorContext& context, int level);

    // Bookkeeping.
    QCoro::Task<void> pipelineWatchdogTask(int run, CancelToken token, double seconds);
    bool isRunActive(int run, const CancelToken& token) const;
    void finishRun(uint64_t feedbackGeneration, int run);

    // Paste queue.
    // The run's outcome; none when the run was abandoned and its text never inserted.
    QCoro::Task<std::optional<Outcome>> enqueuePaste(int run, QString payload, bool autoPaste);
    QCoro::Task<std::optional<Outcome>> drainPasteQueue(int run);

    // Bluetooth microphone notice.
    std::optional<Notice> bluetoothNotice(bool substituted, const std::optional<QString>& bypassedName,
        bool viaBluetooth, const QString& deviceName) const;
    bool showBluetoothNoticeIfNeeded(const Notice& notice);
    void markBluetoothNoticeShown(const QString& key);
    std::set<QString> shownBluetoothNotices() const;
    QCoro::Task<void> delayedNoticeTask(int epoch, QString messageText, Notice notice);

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
    int runID_ = 0;
    std::set<int> inflightRuns_;
    std::set<int> cancelledRuns_;
    bool sttHeld_ = false;
    std::optional<int> settleHoldRun_;
    bool recordStartPending_ = false;
    std::optional<double> pendingRequestedAt_; // uptime seconds
    int flashEpoch_ = 0;
    struct PasteEntry {
        int run;
        QString payload;
        bool autoPaste;
    };
    std::vector<PasteEntry> pasteQueue_;
    std::map<int, std::optional<Outcome>> pasteOutcomes_;
    bool drainingPaste_ = false;
    std::optional<double> recordingStartedAt_; // uptime seconds
    uint64_t feedbackCaptureGeneration_ = 0;
};

} // namespace sayloft
