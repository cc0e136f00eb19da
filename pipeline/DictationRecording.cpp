// Recording lifecycle: begin requests and their deferral, the microphone start, first audio,
// the no-audio watchdog, and the key-up that ignores a short tap or starts a run.
#include "pipeline/DictationController.h"

#include "audio/TranscriptionEngine.h"
#include "feedback/FeedbackAudioStore.h"
#include "platform/base/Log.h"
#include "services/settings/AppSettings.h"

#include <cmath>

namespace sayloft {
namespace {

// Durations between two uptime readings, computed as the difference of whole nanoseconds
// so that boundaries such as the 0.18 s short tap compare exactly.
int64_t nanoseconds(double seconds)
{
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}

// What the user is told of a microphone that delivers only silence: the sound server's reason
// and its way out, or, with no reason known, the general text.
const QString& silenceNotice(MicrophoneSilence silence)
{
    switch (silence) {
    case MicrophoneSilence::muted: return DictationTexts::microphoneMuted;
    case MicrophoneSilence::zeroVolume: return DictationTexts::microphoneAtZeroVolume;
    case MicrophoneSilence::none: break;
    }
    return DictationTexts::noMicrophoneAudio;
}

int64_t selectionKindValue(const MicrophoneSelection& selection)
{
    switch (selection.kind()) {
    case MicrophoneSelection::Kind::builtIn: return 0;
    case MicrophoneSelection::Kind::systemDefault: return 1;
    case MicrophoneSelection::Kind::device: return 2;
    }
    return 0;
}

} // namespace

void DictationController::beginRecording()
{
    record(SupportDiagnostics::Event::recordRequested);
    if (status_.is(DictationStatus::Kind::recording))
        return;
    if (!recordStartPending_)
        pendingRequestedAt_ = clock().uptime();
    if (!sttHeld_ && runs_.inflight().size() < 2) {
        startRecording();
        return;
    }
    recordStartPending_ = true;
    record(SupportDiagnostics::Event::recordDeferred);
    applog::info(std::string("beginRecording deferred sttHeld=") + applog::boolText(sttHeld_)
        + " inflight=" + std::to_string(runs_.inflight().size()));
}

void DictationController::startRecording()
{
    recordStartPending_ = false;
    const double requestedAt = pendingRequestedAt_.value_or(clock().uptime());
    pendingRequestedAt_.reset();

    const uint64_t generation = microphoneReadiness_.generation + 1;
    setReadiness({ generation, true, false });

    const bool authorized = services_.microphoneAuthorized ? services_.microphoneAuthorized() : true;
    record(SupportDiagnostics::Event::microphonePermission, std::nullopt, std::nullopt, authorized ? 1 : 0);
    record(SupportDiagnostics::Event::microphoneRequested, std::nullopt, std::nullopt,
        selectionKindValue(services_.settings->microphoneSelection()));
    applog::info(std::string("beginRecording micAuthorized=") + applog::boolText(authorized)
        + " inflight=" + std::to_string(runs_.inflight().size()));

    AudioRecorder& rec = recorder();
    rec.microphoneSelection = services_.settings->microphoneSelection();
    setStatus(DictationStatus::recording());

    // A muted source, or one at zero volume, delivers only silence: listening to it would end in
    // the no-words flash.
    if (const MicrophoneSilence silence = microphoneSilence(); silence != MicrophoneSilence::none) {
        refuseSilentStart(generation, silence);
        return;
    }

    // Muted or turned down after the sound server's last event reached us: the recorder's own
    // reading refuses the start, before it sets the last recording aside.
    std::weak_ptr<bool> alive = alive_;
    auto started = rec.start(requestedAt, [this, alive, generation, requestedAt] {
        // Capture thread: hop to the main thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, alive, generation, requestedAt] {
            if (!alive.expired())
                onFirstAudio(generation, requestedAt);
        }, Qt::QueuedConnection);
    }, AudioRecorder::SilentSource::refuse);

    if (!started && started.error && started.error->recorderError == AudioRecorder::RecorderError::silentSource) {
        refuseSilentStart(generation, rec.sourceSilence());
        return;
    }
    if (!started) {
        setReadiness({ generation, false, false });
        sttHeld_ = false;
        const auto& error = started.error;
        const std::string description = error && !error->description.empty() ? error->description
                                                                              : "recorder error " + std::to_string(error ? error->code : 0);
        applog::error("mic start FAILED: " + description);
        record(SupportDiagnostics::Event::microphoneFailed, std::nullopt, std::nullopt, error ? error->code : 0);
        if (services_.settings->microphoneSelection().kind() == MicrophoneSelection::Kind::device)
            flash(DictationTexts::selectedMicrophoneUnavailable, 6);
        else
            flash(DictationTexts::microphoneUnreachable, 2.2);
        return;
    }

    // Only a recording that starts replaces the last dictation's audio kept for "This was
    // wrong…"; a refused key-down leaves it, and its run, if still on its way, still attaches it.
    FeedbackAudioStore& feedback = *services_.feedback;
    feedback.clear();
    feedback.generation += 1; // wraps
    feedbackCaptureGeneration_ = feedback.generation;

    recordingStartedAt_ = requestedAt;
    record(SupportDiagnostics::Event::microphoneFallback, std::nullopt, std::nullopt, rec.didSubstituteBuiltInMic() ? 1 : 0);
    sttHeld_ = true;
    settleHoldRun_.reset();
    startTask([this, generation] { noAudioWatchdog(generation); });
    applog::info("recording started");
    if (auto format = rec.hardwareFormat())
        startTask([this, stream = started.stream, format = *format] { startStreaming(stream, format); });
    prewarmCorrections();
}

QCoro::Task<void> DictationController::startStreaming(std::shared_ptr<LiveAudioStream> stream, AudioFormat format)
{
    co_await services_.stt->startStreaming(std::move(stream), format);
}

void DictationController::onFirstAudio(uint64_t generation, double requestedAt)
{
    if (!status_.is(DictationStatus::Kind::recording))
        return;
    const MicrophoneReadiness before = microphoneReadiness_;
    if (before.active && before.generation == generation) {
        setReadiness({ generation, true, true });
        if (!before.isReady) {
            const int64_t ms = (nanoseconds(clock().uptime()) - nanoseconds(requestedAt)) / 1000000;
            record(SupportDiagnostics::Event::microphoneReady, std::nullopt, std::max<int64_t>(0, ms));
        }
    } else {
        // In-place updates notify even when nothing changed.
        emit microphoneReadinessChanged();
    }
}

void DictationController::onMicrophoneLost()
{
    if (!status_.is(DictationStatus::Kind::recording))
        return;
    applog::error("microphone lost mid-dictation \u2014 ending the recording with what was captured");
    // Holding on would only show "Listening…" over a microphone that hears nothing: the
    // captured part goes to the run now, and the run's ending says the rest was not heard.
    endRecording();
    if (status_.is(DictationStatus::Kind::idle)) // a short tap's ending: no run to say it
        flash(DictationTexts::microphoneDisconnected, 6);
}

MicrophoneSilence DictationController::microphoneSilence() const
{
    return services_.microphoneSilence ? services_.microphoneSilence() : MicrophoneSilence::none;
}

void DictationController::refuseSilentStart(uint64_t generation, MicrophoneSilence silence)
{
    setReadiness({ generation, false, false });
    applog::info(silence == MicrophoneSilence::zeroVolume ? "microphone volume at zero in the sound server \u2014 not recording"
                                                          : "microphone muted in the sound server \u2014 not recording");
    record(SupportDiagnostics::Event::microphoneNoAudio);
    flash(silenceNotice(silence), 6);
}

void DictationController::stopRecorderAndSettle()
{
    AudioRecorder& rec = recorder();
    rec.stop(false);
    if (!rec.stopInFlight())
        return;
    // Bounded: the stop's blocking part normally ends within milliseconds.
    if (rec.waitForStop(2.0)) {
        rec.settleStop();
        return;
    }
    applog::error("recorder stop still in flight after 2 s; settling later");
    std::weak_ptr<bool> alive = alive_;
    [](DictationController* self, std::weak_ptr<bool> alive) -> QCoro::Task<void> {
        co_await self->recorder().awaitStop();
        if (!alive.expired())
            self->recorder().settleStop();
    }(this, alive);
}

QCoro::Task<void> DictationController::noAudioWatchdog(uint64_t generation)
{
    std::weak_ptr<bool> alive = alive_;
    co_await sleepFor(noAudioSeconds);
    if (alive.expired() || !status_.is(DictationStatus::Kind::recording))
        co_return;
    const MicrophoneReadiness expected { generation, true, false };
    if (!(microphoneReadiness_ == expected))
        co_return;
    AudioRecorder& rec = recorder();
    if (rec.capturedBufferCount() > 0) {
        setReadiness({ generation, true, true });
        co_return;
    }
    record(SupportDiagnostics::Event::microphoneNoAudio);
    setReadiness({ generation, false, false });
    stopRecorderAndSettle();
    if (rec.capturedBufferCount() > 0) {
        endRecording();
        co_return;
    }
    // Muted or turned down while the key was held: the source was live at the start, so only the
    // server's current word can say which.
    flash(silenceNotice(microphoneSilence()), 6);
    co_await finishStreamingThenConsume();
}

QCoro::Task<void> DictationController::finishStreamingThenConsume()
{
    std::weak_ptr<bool> alive = alive_;
    co_await services_.stt->finishStreaming();
    if (!alive.expired())
        consumeDeferredBegin();
}

void DictationController::endRecording()
{
    if (!status_.is(DictationStatus::Kind::recording)) {
        cancelDeferredBegin();
        return;
    }
    setReadiness({ microphoneReadiness_.generation, false, false });
    const double now = clock().uptime();
    const int64_t heldNs = nanoseconds(now) - nanoseconds(recordingStartedAt_.value_or(now));
    const double held = static_cast<double>(heldNs) / 1e9;

    if (heldNs < nanoseconds(shortTapSeconds)) {
        stopRecorderAndSettle();
        services_.settings->recordMicrophoneStartup(recorder().startupMs(), recorder().deviceID());
        startTask([this] { finishStreamingThenConsume(); });
        setStatus(runs_.inflight().empty() ? DictationStatus::idle() : DictationStatus::transcribing());
        applog::info("ignored short tap (" + std::to_string(heldNs / 1000000) + "ms)");
        return;
    }

    setProcessing(true);
    setStatus(DictationStatus::transcribing());
    const int run = runs_.start();
    const uint64_t generation = feedbackCaptureGeneration_;
    recordStage(DictationStage::begin, run);
    CancelToken token;
    startTask([this, run, held, generation, token] { runPipeline(run, held, generation, token); });
    startTask([this, run, token] { runs_.watch(run, token, runWatchdogSeconds, [this] { runAbandoned(); }); });
}

void DictationController::cancelDeferredBegin()
{
    if (!recordStartPending_)
        return;
    recordStartPending_ = false;
    pendingRequestedAt_.reset();
    applog::info("deferred begin cancelled \u2014 key up before mic free");
}

void DictationController::consumeDeferredBegin()
{
    sttHeld_ = false;
    if (!recordStartPending_)
        return;
    if (isTalkKeyDown && isTalkKeyDown()) {
        if (runs_.inflight().size() >= 2)
            return;
        applog::info("deferred begin consuming \u2014 key still down");
        startRecording();
        return;
    }
    recordStartPending_ = false;
    pendingRequestedAt_.reset();
    applog::info("deferred begin dropped \u2014 key already up when mic freed");
}

} // namespace sayloft
