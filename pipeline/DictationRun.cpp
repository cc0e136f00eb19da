// One run of the controller: from key-up to text at the cursor. Tail capture, stop, final
// transcript (or the WAV fallback), settle hold, cursor context, cleanup, corrections, paste,
// history, flash; and its endings.
#include "pipeline/DictationController.h"

#include "audio/TranscriptionEngine.h"
#include "feedback/FeedbackAudioStore.h"
#include "pipeline/TranscriptCleanup.h"
#include "pipeline/WavFallback.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "services/words/WordCount.h"
#include "text/Text.h"


#include <cmath>

namespace sayloft {
namespace {

// Checked only at the top of the tail loop, so the tail can overrun it by the length of one sleep,
// about 10 ms.
constexpr double tailLimitMs = 400;
constexpr double tailMinimumMs = 25;
// Upper bound on how long an unsettled capture can hold back the next recording.
constexpr double settleHoldSeconds = 3;

// For " hi \n" start stops at 1 and end at 3, so mid(1, 2) gives "hi". With nothing but white
// space start meets end and the result is empty, which callers test with isEmpty().
QString trimmedText(const QString& s)
{
    // White space and line breaks at both ends (Unicode White_Space).
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && s.at(start).isSpace())
        ++start;
    while (end > start && s.at(end - 1).isSpace())
        --end;
    return s.mid(start, end - start);
}

// Counts graphemes, not the UTF-16 units of QString::size(), so a logged length can be smaller
// than size().
int64_t characterCount(const QString& s)
{
    return static_cast<int64_t>(text::graphemeCount(utf16View(s)));
}

} // namespace

// Other work can run at each co_await, so the run may be abandoned while it waits. That is why
// isActive() is asked again before cleanup and before the paste. Every co_return comes after
// finishRun(), directly or through noWordsEnding(); a new early exit must do the same, or the run
// stays counted as in flight.
QCoro::Task<void> DictationController::runPipeline(int run, double heldSeconds, uint64_t feedbackGeneration, CancelToken token)
{
    const double keyUpTime = clock().uptime();
    // Read once, so that cleanup, corrections and the history entry agree even if the setting
    // changes during the run.
    const CleanupLevel level = services_.settings->cleanupLevel();
    // A QCoro task starts when it is created, so the cursor context is captured from key-up on,
    // while the recording winds down, and is awaited only before cleanup.
    std::optional<QCoro::Task<CursorContext>> contextTask;
    if (services_.settings->autoPaste() && services_.mayReadCursorContext && services_.mayReadCursorContext())
        contextTask.emplace(services_.captureCursorContext());

    // Tail: keep recording until the speaker is quiet, at most 400 ms.
    AudioRecorder& rec = recorder();
    // Stays false when the tail ends by its limit, by abandonment, or on a quiet that has lasted
    // less than 10 ms.
    bool finishStreamNow = false;
    {
        const double t0 = clock().uptime();
        auto elapsedMs = [t0] { return (clock().uptime() - t0) * 1000.0; };
        bool previousQuiet = false;
        double quietSince = 0;
        for (;;) {
            if (elapsedMs() >= tailLimitMs)
                break;
            // Only the tail is cut short here: the recorder must still be stopped below.
            if (runs_.isAbandoned(run) || token.isCancelled())
                break;
            const auto levels = rec.levels();
            // Quiet is relative to the loudest level: with a peak of 0.4, anything under 0.06
            // counts. A peak of zero is never quiet, so a recording without any signal waits out
            // the whole limit.
            const bool quiet = levels.peak > 0.0f && levels.recent < levels.peak * 0.15f;
            if (quiet && !previousQuiet)
                quietSince = elapsedMs();
            previousQuiet = quiet;
            const double now = elapsedMs();
            // Quiet ends the tail at once after the minimum; its length only decides the flag.
            // Quiet seen from 10 ms on gives 25 - 10 = 15 at the 25 ms check, so true; quiet first
            // seen at 60 ms gives about 0, so false.
            if (now >= tailMinimumMs && quiet) {
                finishStreamNow = now - quietSince >= 10;
                break;
            }
            const double d = tailMinimumMs - elapsedMs();
            // Polls every 10 ms, with the last sleep before the minimum shortened to meet it: 10,
            // 10, then 5 ms. The lower bound of 1 ms keeps the loop from spinning on tiny
            // remainders.
            const double sleepMs = d > 0 ? std::clamp(d, 1.0, 10.0) : 10.0;
            co_await sleepFor(sleepMs / 1000.0, token);
        }
    }

    // Stop and hand over the recording, with no suspension in between.
    rec.stop(finishStreamNow);
    services_.settings->recordMicrophoneStartup(rec.startupMs(), rec.deviceID());
    // A microphone lost mid-dictation is told before any one-time notice (which waits for the
    // next dictation): the words before the loss land, the notice says the rest was not heard.
    std::optional<MicrophoneNotice> notice = notices_.noticeFor(rec.didSubstituteBuiltInMic(), rec.bypassedDeviceName(),
        rec.didRecordViaBluetooth(), rec.deviceName());
    // noticeFor() marks nothing as shown, so the notice replaced here is not used up.
    if (rec.lostDuringRecording())
        notice = MicrophoneNotice { {}, DictationTexts::microphoneDisconnected };
    SharedValue<std::optional<CapturedAudio>> capture;
    // The generation is read now, before a newer recording can start. If no stop is in flight the
    // task fills `capture` before this call returns; otherwise it does so later, and the fallback,
    // the settle hold and the feedback attachment share that one result.
    feedbackCaptureTask(rec.captureGeneration(), feedbackGeneration, capture);

    // Finalisation.
    recordStage(DictationStage::finalize, run);
    const StreamingFinish finish = co_await services_.stt->finishStreaming();
    if (finish.kind == StreamingFinish::Kind::timedOut)
        recordStage(DictationStage::finalizeTimeout, run);
    // Left empty by a timeout, by any other result that is not text, and by text of white space
    // alone; all of these lead to the WAV fallback.
    QString raw;
    if (finish.kind == StreamingFinish::Kind::text)
        raw = trimmedText(QString::fromStdString(finish.text));
    bool engineGaveUp = false;
    if (raw.isEmpty()) {
        const WavFallback::Result fallback = co_await WavFallback::transcribe(
            *services_.stt, capture, token, [this, run](DictationStage stage) { recordStage(stage, run); });
        raw = fallback.text;
        engineGaveUp = fallback.engineGaveUp;
    }

    // Settle hold: the next recording may start once this capture has settled, or 3 s on.
    if (runs_.isActive(run, token))
        settleHoldRun_ = run;
    // Both tasks start after the hold is set, as a capture that has already settled could release
    // it straight away. Whichever comes second finds the hold gone and does nothing.
    startTask([this, run, capture] { settleHoldCaptureTask(run, capture); });
    startTask([this, run] { settleHoldTimerTask(run); });

    applog::info("raw transcript len=" + std::to_string(characterCount(raw)));
    if (raw.isEmpty()) {
        noWordsEnding(run, feedbackGeneration, notice, engineGaveUp);
        co_return;
    }
    // Counted before cleanup and corrections, so it reflects what was said and not what was
    // inserted.
    const int64_t spokenWordCount = wordCount(raw);
    if (!runs_.isActive(run, token)) {
        applog::info("run " + std::to_string(run) + " abandoned pre-cleanup");
        finishRun(feedbackGeneration, run);
        co_return;
    }

    recordStage(DictationStage::context, run);
    // (No co_await inside a conditional expression: GCC 12 mishandles its temporaries.)
    CursorContext context;
    if (contextTask)
        context = co_await std::move(*contextTask);

    recordStage(DictationStage::cleanup, run);
    // An unknown context counts as a line end, as does having no character after the cursor.
    const bool atLineEnd = !context.available || !context.followingChar || *context.followingChar == u"\n";
    const TranscriptCleanup::Cleaned cleanup = TranscriptCleanup::clean(raw, level, context.isSentenceStart(), atLineEnd);
    if (cleanup.fallbackReason)
        applog::info("run " + std::to_string(run) + " cleanup safe fallback reason=" + cleanup.fallbackReason->toStdString());
    const QString& cleaned = cleanup.text;

    // At level none both flags are false whatever the developer vocabulary setting says, but the
    // dictionary is still asked and applied.
    const bool packs = level != CleanupLevel::none;
    const auto corrections = services_.dictionary->compiledCorrections(
        packs, packs && services_.settings->developerToolsVocabularyEnabled());
    const QString finalText = CorrectionsDictionary::apply(corrections, cleaned);

    // The last check made here before the text is handed over; an abandonment after this shows up
    // as an empty outcome from the queue.
    if (!runs_.isActive(run, token)) {
        applog::info("run " + std::to_string(run) + " abandoned pre-insert");
        finishRun(feedbackGeneration, run);
        co_return;
    }
    const QString leading = context.needsLeadingSpace() ? QStringLiteral(" ") : QString();
    // "see you" before a letter becomes "see you " so the words stay apart. Before existing white
    // space, or after a final line break, the extra space is dropped. The empty() test must come
    // before codePointAt() reads index 0.
    QString trailing = QStringLiteral(" ");
    if (context.available && context.followingChar && !context.followingChar->empty()
        && text::isWhitespace(text::codePointAt(*context.followingChar, 0)))
        trailing.clear();
    else if (finalText.endsWith(QLatin1Char('\n')))
        trailing.clear();
    recordStage(DictationStage::insert, run);
    const std::optional<Outcome> outcome = co_await pasteQueue_.enqueue(run, leading + finalText + trailing, services_.settings->autoPaste());

    if (!outcome) {
        // Abandoned while queued and never inserted: nothing was placed anywhere.
        applog::info("run " + std::to_string(run) + " abandoned in the paste queue");
        finishRun(feedbackGeneration, run);
        co_return;
    }
    applog::info("insert outcome=" + std::string(TextInserter::outcomeName(*outcome)) + " rawLen=" + std::to_string(characterCount(raw))
        + " finalLen=" + std::to_string(characterCount(finalText)));
    setLastOutcome(*outcome);

    // History gets the text without the spaces added for the cursor position, and a result of
    // white space alone leaves no entry.
    const QString trimmed = trimmedText(finalText);
    if (!trimmed.isEmpty()) {
        HistoryStore::Item item;
        item.id = QUuid::createUuid();
        item.text = trimmed;
        item.date = clock().now();
        item.speechSeconds = heldSeconds;
        // Runs from key-up, so it includes the tail and the wait in the paste queue.
        item.processingSeconds = clock().uptime() - keyUpTime;
        item.cleanup = QString::fromLatin1(rawValue(level).data(), static_cast<qsizetype>(rawValue(level).size()));
        item.spokenWordCount = spokenWordCount;
        services_.history->add(item);
        // A streamed transcript can get here before the capture has settled, so the attachment is
        // made now and again by the task below once the audio is in.
        services_.feedback->attach(item.id, feedbackGeneration);
        startTask([this, capture, id = item.id, feedbackGeneration] { feedbackAttachTask(capture, id, feedbackGeneration); });
    }
    recordStage(DictationStage::done, run);

    // A newer recording may already be on show, and its status must not be replaced by this run's
    // message.
    if (!status_.is(DictationStatus::Kind::recording)) {
        if (*outcome == Outcome::copiedToClipboard) {
            flash(DictationTexts::copied, 8.0);
            if (notice) {
                const int epoch = flashEpoch_;
                startTask([this, epoch, notice = *notice] { delayedNoticeTask(epoch, DictationTexts::copied, notice); });
            }
        } else if (!(notice && showMicrophoneNoticeIfNeeded(*notice))) {
            flash(DictationTexts::typing, 0.45);
        }
    }
    finishRun(feedbackGeneration, run);
}

// Sets `result` on both branches, with nullopt when there is no snapshot, because other tasks wait
// on it.
QCoro::Task<void> DictationController::feedbackCaptureTask(int captureGeneration, uint64_t feedbackGeneration,
    SharedValue<std::optional<CapturedAudio>> result)
{
    AudioRecorder& rec = recorder();
    if (rec.stopInFlight()) {
        co_await rec.awaitStop();
        rec.settleStop();
    }
    // A newer start during the wait changes the generation, and the recorder's audio would then no
    // longer be this run's.
    if (rec.captureGeneration() == captureGeneration) {
        CapturedAudio audio = rec.capturedAudio();
        // Must come before the move into `result` below.
        services_.feedback->remember(audio, feedbackGeneration);
        applog::info("capture settled stop=" + std::to_string(rec.lastStopMs()) + "ms");
        result.set(std::move(audio));
    } else {
        applog::error("capture settled after a newer start \u2014 snapshot skipped");
        result.set(std::nullopt);
    }
}

QCoro::Task<void> DictationController::settleHoldCaptureTask(int run, SharedValue<std::optional<CapturedAudio>> capture)
{
    // Taken before suspending: afterwards the controller may be gone, and only this local can tell
    // without touching a member.
    std::weak_ptr<bool> alive = alive_;
    co_await capture.wait();
    if (!alive.expired())
        releaseSettleHold(run);
}

QCoro::Task<void> DictationController::settleHoldTimerTask(int run)
{
    std::weak_ptr<bool> alive = alive_;
    co_await sleepFor(settleHoldSeconds);
    if (!alive.expired())
        releaseSettleHold(run);
}

void DictationController::releaseSettleHold(int run)
{
    // If run 5 has taken the hold since, run 4's late timer finds 5 and leaves it alone. An
    // already released hold matches no run.
    if (settleHoldRun_ != run)
        return;
    settleHoldRun_.reset();
    consumeDeferredBegin();
}

QCoro::Task<void> DictationController::feedbackAttachTask(SharedValue<std::optional<CapturedAudio>> capture, QUuid id, uint64_t generation)
{
    co_await capture.wait();
    services_.feedback->attach(id, generation);
}

void DictationController::noWordsEnding(int run, uint64_t feedbackGeneration, const std::optional<MicrophoneNotice>& notice,
    bool engineGaveUp)
{
    // An abandoned run has had the watchdog's flash; its late ending shows nothing more.
    const bool abandoned = runs_.isAbandoned(run);
    // This run is still in flight until finishRun(), so a size of 1 means it is alone; with 2
    // another run is still working and its status is left in place.
    if (!abandoned && !status_.is(DictationStatus::Kind::recording) && runs_.inflight().size() < 2) {
        setStatus(DictationStatus::idle());
        if (!(notice && showMicrophoneNoticeIfNeeded(*notice)))
            flash(DictationTexts::noWords, 2.2);
    }
    if (engineGaveUp) {
        // Words may be in a recording the engine could not read: keep it for feedback (until
        // the next recording or its lifetime ends) rather than drop it unseen.
        applog::error("no words: the engine gave up on the recording; kept for feedback");
    }
    finishRun(feedbackGeneration, run, engineGaveUp);
}

void DictationController::finishRun(uint64_t feedbackGeneration, int run, bool keepRecording)
{
    if (!keepRecording)
        services_.feedback->forget(feedbackGeneration);
    // Must precede setProcessing(), or this run would still count as work in progress.
    runs_.finish(run);
    setProcessing(!runs_.inflight().empty());
}

void DictationController::runAbandoned()
{
    // Comes first so that the tests below see the state it leaves. They also rely on the stalled
    // run being out of flight already.
    consumeDeferredBegin();
    setProcessing(!runs_.inflight().empty());
    if (runs_.inflight().empty() && !status_.is(DictationStatus::Kind::recording))
        flash(DictationTexts::stuck, 2.2);
}

} // namespace sayloft
