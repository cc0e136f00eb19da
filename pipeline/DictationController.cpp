/*
 * Builds the controller from its services and keeps the state it shows to observers. Each setter
 * stores the new value before it emits, so a slot reads the current state. Flashes go through the
 * same status and clear themselves by timer; flashEpoch_ counts them, so a timer or delayed notice
 * can tell whether a newer one has appeared.
 */
#include "pipeline/DictationController.h"

#include "audio/TranscriptionEngine.h"
#include "platform/base/Log.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"

namespace sayloft {

// Member order in the class matters: services_ is filled before the members built from it, and
// runs_ must outlive pasteQueue_, which keeps a reference to it.
DictationController::DictationController(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , runs_([this](int run, int64_t milliseconds) { record(SupportDiagnostics::Event::pipelineStalled, run, milliseconds); })
    , pasteQueue_(services_.insertText, runs_, [this](int run) { record(SupportDiagnostics::Event::pasteQueued, run); })
    , notices_(services_.defaults)
{
    pasteQueue_.onInserted = [this](Outcome outcome) { setLastOutcome(outcome); };
    if (services_.recorder)
        connect(services_.recorder.get(), &AudioRecorder::captureLost, this, &DictationController::onMicrophoneLost);
}

DictationController::~DictationController()
{
    *alive_ = false;
}

void DictationController::record(SupportDiagnostics::Event event, std::optional<int> run,
    std::optional<int64_t> milliseconds, std::optional<int64_t> value)
{
    if (services_.recordEvent)
        services_.recordEvent(event, run, milliseconds, value);
}

void DictationController::setStatus(DictationStatus status)
{
    if (status == status_)
        return;
    status_ = std::move(status);
    emit statusChanged();
}

void DictationController::setReadiness(MicrophoneReadiness readiness)
{
    // Changes of readiness always notify, as in-place updates do.
    microphoneReadiness_ = readiness;
    emit microphoneReadinessChanged();
}

void DictationController::setProcessing(bool value)
{
    if (value == processing_)
        return;
    processing_ = value;
    emit processingChanged();
}

void DictationController::setLastOutcome(std::optional<Outcome> outcome)
{
    if (outcome == lastOutcome_)
        return;
    lastOutcome_ = outcome;
    emit lastOutcomeChanged();
}

void DictationController::flash(const QString& text, double seconds)
{
    const int epoch = ++flashEpoch_;
    setStatus(DictationStatus::message(text));
    std::weak_ptr<bool> alive = alive_;
    // The text check spares a status set since; the epoch check spares a repeat of the same text.
    // Flashed for 6 s at 0 and again at 4, it survives the first timer at 6 and clears at 10.
    clock().schedule(seconds, [this, alive, text, epoch] {
        if (alive.expired())
            return;
        if (status_.isMessage(text) && flashEpoch_ == epoch)
            setStatus(DictationStatus::idle());
    });
}

void DictationController::recordStage(DictationStage stage, int run)
{
    record(stageEvent(stage), run);
}

bool DictationController::showMicrophoneNoticeIfNeeded(const MicrophoneNotice& notice)
{
    // A notice without a key short-circuits past the claim, so it can repeat.
    if (!notice.key.isEmpty() && !notices_.claim(notice))
        return false;
    flash(notice.text, 6);
    return true;
}

QCoro::Task<void> DictationController::delayedNoticeTask(int epoch, QString messageText, MicrophoneNotice notice)
{
    co_await sleepFor(8);
    // After the wait, a recording, a transcription or a newer flash wins, and the notice is
    // dropped unclaimed.
    if (flashEpoch_ == epoch && (status_.is(DictationStatus::Kind::idle) || status_.isMessage(messageText)))
        showMicrophoneNoticeIfNeeded(notice);
}

QCoro::Task<void> DictationController::prewarm()
{
    co_await services_.stt->prewarm();
}

void DictationController::prewarmCorrections()
{
    // With cleanup off, both arguments are false, whatever the vocabulary setting.
    const bool on = services_.settings->cleanupLevel() != CleanupLevel::none;
    services_.dictionary->prepare(on, on && services_.settings->developerToolsVocabularyEnabled());
}

} // namespace sayloft
