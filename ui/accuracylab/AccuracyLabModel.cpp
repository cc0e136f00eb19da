/*
 * Runs the accuracy test: the user reads phrases aloud, each recording is transcribed and compared
 * with its phrase, and the results are gathered in a session that is saved as it changes. Phase
 * tells which page is shown, State what the recorder is doing; recording starts only from idle and
 * scoring only from recording. Scoring runs in coroutines that may end late, so each attempt has a
 * number, and raising attemptID_ makes older attempts drop their outcome. The summary can then be
 * emailed, copied or saved.
 */
#include "ui/accuracylab/AccuracyLabModel.h"

#include "audio/AudioRecorder.h"
#include "audio/TemporaryFile.h"
#include "audio/TranscriptionEngine.h"
#include "platform/base/Async.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"
#include "platform/SettingsFile.h"
#include "services/common/MicrophoneSelection.h"
#include "ui/accuracylab/AccuracyLabReport.h"

#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace sayloft {
namespace {

constexpr double receiptFreshSeconds = 1'209'600; // 14 × 24 hours

// Encoding runs off the main thread, one recording at a time.
SerialQueue& wavWriter()
{
    // Created on first use and shared by all models, so encodings also queue up across them.
    static SerialQueue queue("com.sayloft.accuracy-wav");
    return queue;
}

} // namespace

// What one recording yielded. Empty text means nothing was recognised or a step failed;
// fallbackUsed is set whenever the live text was empty, even if the file route then failed too.
struct AccuracyLabModel::Transcript {
    QString text;
    bool fallbackUsed = false;
};

AccuracyLabModel::AccuracyLabModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , store_(*services_.defaults)
    , phrases_(AccuracyPhrase::phrases(0))
{
    const double now = clock().now();
    // An unfinished test is only offered here; resumeSavedTest applies it. Anything else in the
    // store is removed, so it is not considered again at the next start.
    if (auto stored = store_.load(); stored && stored->isResumable(now) && !stored->isFinished() && !stored->isComplete())
        resumableSession_ = std::move(stored);
    else
        store_.remove();

    // A waiting submission takes precedence over an earlier receipt, and a receipt older than the
    // limit is not shown.
    if (AccuracySubmissionClient::hasPendingSubmission(*services_.defaults)) {
        submissionState_ = {SubmissionState::Kind::queued, QStringLiteral("Waiting for a connection.")};
    } else if (const auto receipt = AccuracySubmissionClient::lastReceipt(*services_.defaults);
               receipt && now - receipt->receivedAt <= receiptFreshSeconds) {
        submissionState_ = {SubmissionState::Kind::sent, receipt->submissionID};
    }
}

AccuracyLabModel::~AccuracyLabModel()
{
    *alive_ = false;
    // Wakes a pending time limit so its coroutine ends instead of sleeping past the model.
    scoringLimit_.cancel();
}

// Nothing when no test is running or the current phrase has not been scored yet.
std::optional<AccuracyStoredResult> AccuracyLabModel::currentStoredResult() const
{
    if (!session_ || phrases_.empty())
        return std::nullopt;
    const auto found = session_->results.find(currentPhrase().id);
    if (found == session_->results.end())
        return std::nullopt;
    return found->second;
}

// True only on the last core phrase, and only once the core phrases are complete.
bool AccuracyLabModel::isAtCoreCheckpoint() const
{
    return index_ == AccuracyPhrase::coreCount() - 1 && session_ && session_->isCoreComplete();
}

QCoro::Task<void> AccuracyLabModel::prewarm()
{
    co_await services_.stt->prewarm();
}

void AccuracyLabModel::setPhase(Phase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    shareMessage_.reset();
    // Makes the callback of an email still being handed over outdated, so its message cannot
    // appear on another page.
    ++shareGeneration_;
    notify();
}

void AccuracyLabModel::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    notify();
}

void AccuracyLabModel::startNewTest()
{
    // Comes first, so that an attempt still being scored cannot write its result into the new
    // session.
    resetRecording();
    // A seed source given in the services replaces the random one, which makes the drawn phrases
    // repeatable.
    const uint64_t seed = services_.drawSeed ? services_.drawSeed() : QRandomGenerator::system()->generate64();
    applySession(AccuracyStudySession::make(seed, clock().now()));
    setPhase(Phase::running);
    saveSession();
}

void AccuracyLabModel::resumeSavedTest()
{
    if (!resumableSession_) {
        startNewTest();
        return;
    }
    applySession(std::move(*resumableSession_));
    // Moving out of an optional leaves it non-empty, so it has to be cleared explicitly.
    resumableSession_.reset();
    setPhase(Phase::running);
    notify();
}

void AccuracyLabModel::applySession(AccuracyStudySession session)
{
    std::vector<AccuracyPhrase> phrases;
    // Restores the phrases in the saved order and skips ids that no longer exist. If none is left,
    // the session's seed supplies a set.
    for (const QString& id : session.selectedPhraseIDs)
        if (auto phrase = AccuracyPhrase::phrase(id))
            phrases.push_back(std::move(*phrase));
    if (phrases.empty())
        phrases = AccuracyPhrase::phrases(session.seed);
    phrases_ = std::move(phrases);
    // The saved index may lie beyond a list that lost phrases: 9 with 8 phrases becomes 7. The
    // list must not be empty here, or the upper limit would be below the lower one.
    index_ = std::clamp(session.currentIndex, 0, static_cast<int>(phrases_.size()) - 1);
    session_ = std::move(session);
    lastResult_.reset();
    lastTranscript_.clear();
    recordingError_.reset();
    submissionState_ = {};
    notify();
}

// Blocks the caller for up to 2 seconds while the recorder stops, then settles the stop. If that
// is not enough, the settling is left to a coroutine that nobody waits for.
void AccuracyLabModel::stopRecorder()
{
    AudioRecorder& recorder = *services_.recorder;
    recorder.stop(false);
    if (!recorder.stopInFlight())
        return;
    // Bounded: the stop's blocking part normally ends within milliseconds.
    if (recorder.waitForStop(2.0)) {
        recorder.settleStop();
        return;
    }
    applog::error("accuracy-lab recorder stop still in flight after 2 s; settling later");
    // The recorder is a parameter and not a capture: the lambda object is gone after this
    // statement, while parameters live on in the coroutine. The recorder itself must exist until
    // the stop has ended.
    [](AudioRecorder& rec) -> QCoro::Task<void> {
        co_await rec.awaitStop();
        rec.settleStop();
    }(recorder);
}

void AccuracyLabModel::resetRecording()
{
    // Outdates the running attempt before anything else, so neither its score nor its time limit
    // takes effect.
    ++attemptID_;
    scoringLimit_.cancel();
    stopRecorder();
    lastTranscript_.clear();
    setState(State::idle);
    notify();
}

void AccuracyLabModel::startRecording()
{
    if (phase_ != Phase::running || state_ != State::idle)
        return;
    recordingError_.reset();
    AudioRecorder& recorder = *services_.recorder;
    // Loaded for each recording, so a microphone chosen since the last one is used.
    recorder.microphoneSelection = MicrophoneSelection::load(*services_.defaults);
    AudioRecorder::StartResult started = recorder.start(clock().uptime());
    if (!started) {
        recordingError_ = micStartFailedMessage;
        const std::string description = started.error && !started.error->description.empty()
            ? started.error->description
            : "recorder error " + std::to_string(started.error ? started.error->code : -1);
        applog::error("accuracy-lab mic start failed: " + description);
        state_ = State::idle;
        notify();
        return;
    }
    setState(State::recording);
    notify();
    // Live transcription listens while the recording runs. Without a known format it is not
    // started, and the recording goes on.
    if (const auto format = recorder.hardwareFormat())
        services_.stt->startStreaming(started.stream, *format);
}

// Starts two coroutines for the same attempt: one transcribes and scores, the other limits the
// time. Whichever ends first makes the other ineffective, through the token or the attempt number.
void AccuracyLabModel::stopAndScore()
{
    if (phase_ != Phase::running || state_ != State::recording || !session_)
        return;
    setState(State::scoring);
    const int attempt = ++attemptID_;
    // A copy, because phrases_ can be replaced while the scoring waits.
    const AccuracyPhrase phrase = currentPhrase();
    const double startedAt = clock().uptime();
    // A new token each time, since the previous one may already be cancelled and would end the
    // limit at once.
    scoringLimit_ = CancelToken();
    scoreAttempt(attempt, phrase, startedAt, scoringLimit_);
    scoringTimeLimit(attempt, scoringLimit_);
}

// Prefers the text gathered live. Only if that is empty is the recording written to a temporary
// file and transcribed from there.
QCoro::Task<AccuracyLabModel::Transcript> AccuracyLabModel::transcribeRecording()
{
    AudioRecorder& recorder = *services_.recorder;
    TranscriptionEngine& stt = *services_.stt;
    stopRecorder();
    // This attempt's buffers, taken before a new recording could replace them.
    auto audio = std::make_shared<CapturedAudio>(recorder.takeCapturedAudio());

    const StreamingFinish finish = co_await stt.finishStreaming();
    const QString live = finish.kind == StreamingFinish::Kind::text ? QString::fromStdString(finish.text).trimmed() : QString();
    if (!live.isEmpty())
        co_return Transcript{live, false};

    // The closure shares ownership of the audio, so the buffers stay valid on the writer's thread.
    std::function<AudioRecorder::WavResult()> write = [audio] {
        return AudioRecorder::writeWAV(audio->buffers, audio->inputFormat);
    };
    auto writing = wavWriter().run<AudioRecorder::WavResult>(std::move(write));
    const AudioRecorder::WavResult written = co_await std::move(writing);
    // Without a file the text stays empty, which then counts as every word missed.
    if (!written.file)
        co_return Transcript{QString(), true};
    const FileTranscription transcription = co_await stt.transcribe(written.file->string());
    // Removed whether or not the transcription succeeded.
    removeTemporaryFile(*written.file);
    co_return Transcript{transcription.error ? QString() : QString::fromStdString(transcription.text).trimmed(), true};
}

QCoro::Task<void> AccuracyLabModel::scoreAttempt(int attempt, AccuracyPhrase phrase, double startedAt, CancelToken limit)
{
    // Held weakly, so that the coroutine can tell after its wait whether the model still exists
    // before it touches a member.
    std::weak_ptr<bool> alive = alive_;
    const Transcript transcript = co_await transcribeRecording();
    // This attempt's time limit has nothing left to guard, whatever happens next.
    limit.cancel();
    // The number differs if the time limit ran out or the recording was reset meanwhile; the
    // transcript is then discarded.
    if (alive.expired() || attemptID_ != attempt)
        co_return;

    WER::Result score = WER::compute(utf16View(phrase.text), utf16View(transcript.text));
    const double elapsedSeconds = clock().uptime() - startedAt;
    // Capped before the conversion because a larger value would not fit into an int; a negative
    // time becomes 0.
    const int elapsedMs = std::max(0, static_cast<int>(std::min(elapsedSeconds * 1000.0, 2.0e9)));
    lastTranscript_ = transcript.text;

    if (session_) {
        AccuracyStoredResult stored;
        stored.phraseID = phrase.id;
        stored.category = phrase.category;
        stored.referenceWords = score.referenceWords;
        stored.substitutions = score.substitutions;
        stored.deletions = score.deletions;
        stored.insertions = score.insertions;
        // Insertions are extra words and do not reduce the hits: 10 reference words with 2
        // substitutions, 1 deletion and 3 insertions give 7.
        stored.hits = std::max(0, score.referenceWords - score.substitutions - score.deletions);
        stored.elapsedMs = elapsedMs;
        stored.fallbackUsed = transcript.fallbackUsed;
        // Counts reference words only. In the sequence hit, insertion, substitution, the inserted
        // word is skipped and the missed position is 1, not 2.
        int position = 0;
        for (const WER::Token& token : score.tokens) {
            if (!token.ref)
                continue;
            if (token.op == WER::Op::substitution || token.op == WER::Op::deletion)
                stored.missedReferencePositions.push_back(position);
            ++position;
        }
        // Repeating a phrase replaces its earlier result, so the latest attempt counts.
        session_->results[phrase.id] = std::move(stored);
        session_->updatedAt = clock().now();
    }
    const int errors = score.substitutions + score.deletions + score.insertions;
    // 3 errors in 10 words give 0.3, logged as 30%. Many insertions can push it above 1. A
    // reference without words would mean dividing by zero, so it counts as 1 with errors and 0
    // without.
    const double rate = score.referenceWords >= 1 ? static_cast<double>(errors) / score.referenceWords : (errors > 0 ? 1.0 : 0.0);
    // Read before score is moved away, as the log line below still needs it.
    const int referenceWords = score.referenceWords;
    lastResult_ = std::move(score);
    saveSession();
    applog::info("accuracy-lab phrase=" + phrase.id.toStdString() + " wer=" + std::to_string(std::lround(rate * 100.0))
        + "% refWords=" + std::to_string(referenceWords) + " fallback=" + applog::boolText(transcript.fallbackUsed));
    // Set directly, so observers are notified once, with the result already in place.
    state_ = State::idle;
    notify();
}

QCoro::Task<void> AccuracyLabModel::scoringTimeLimit(int attempt, CancelToken limit)
{
    std::weak_ptr<bool> alive = alive_;
    const bool elapsed = co_await sleepFor(scoringLimitSeconds, limit);
    // Does nothing if the sleep was cancelled, the model is gone, or this attempt is no longer
    // being scored.
    if (!elapsed || alive.expired() || state_ != State::scoring || attemptID_ != attempt)
        co_return;
    // The transcription itself goes on; the new number makes scoreAttempt ignore its late result.
    ++attemptID_;
    stopRecorder();
    recordingError_ = scoringTooLongMessage;
    state_ = State::idle;
    applog::error("accuracy-lab scoring watchdog fired after 15s");
    notify();
}

void AccuracyLabModel::saveSession()
{
    if (session_)
        store_.save(*session_);
}

// Called after index_ has changed. Saves the position, so a resumed test opens at this phrase, and
// clears only what was displayed; the stored results remain.
void AccuracyLabModel::goToPhrase()
{
    if (session_) {
        session_->currentIndex = index_;
        session_->updatedAt = clock().now();
    }
    lastResult_.reset();
    lastTranscript_.clear();
    recordingError_.reset();
    saveSession();
    notify();
}

// Waits for idle, so the phrase cannot change during a recording or its scoring. On the last
// phrase it finishes the test, but only once the session is complete.
void AccuracyLabModel::next()
{
    if (state_ != State::idle)
        return;
    if (index_ < static_cast<int>(phrases_.size()) - 1) {
        ++index_;
        goToPhrase();
    } else if (session_ && session_->isComplete()) {
        finish();
    }
}

void AccuracyLabModel::previous()
{
    if (state_ != State::idle || index_ <= 0)
        return;
    --index_;
    goToPhrase();
}

// Needs only the core phrases, so a test can be finished before the remaining ones are read.
void AccuracyLabModel::finish()
{
    if (!session_ || !session_->isCoreComplete())
        return;
    resetRecording();
    const double now = clock().now();
    session_->finishedAt = now;
    session_->updatedAt = now;
    setPhase(Phase::summary);
    saveSession();
    notify();
}

void AccuracyLabModel::reviewPhrases()
{
    if (!session_)
        return;
    // Reopens the test with its results kept, so single phrases can be repeated.
    session_->finishedAt.reset();
    session_->updatedAt = clock().now();
    setPhase(Phase::running);
    saveSession();
    notify();
}

// Returns to the state of a model without a saved test: the phrases for seed 0, no session and
// nothing left in the store. The recording is stopped first, so a late score finds no matching
// attempt.
void AccuracyLabModel::startOver()
{
    resetRecording();
    session_.reset();
    resumableSession_.reset();
    phrases_ = AccuracyPhrase::phrases(0);
    index_ = 0;
    lastResult_.reset();
    recordingError_.reset();
    submissionState_ = {};
    setPhase(Phase::intro);
    store_.remove();
    notify();
}

void AccuracyLabModel::setMicrophoneClass(AccuracyMicrophoneClass value)
{
    if (session_) {
        session_->microphoneClass = value;
        saveSession();
        notify();
    }
}

void AccuracyLabModel::setNoiseBand(AccuracyNoiseBand value)
{
    if (session_) {
        session_->noiseBand = value;
        saveSession();
        notify();
    }
}

double AccuracyLabModel::overallAccuracy() const
{
    // The report functions take a pointer and get null when there is no session.
    return AccuracyLabReport::overallAccuracy(session_ ? &*session_ : nullptr);
}

std::optional<double> AccuracyLabModel::categoryBreakdown(const QString& category) const
{
    return AccuracyLabReport::categoryBreakdown(session_ ? &*session_ : nullptr, category);
}

QStringList AccuracyLabModel::missedWordLines() const
{
    return AccuracyLabReport::missedWordLines(session_ ? &*session_ : nullptr);
}

QString AccuracyLabModel::emailSubject() const
{
    // The phrase count is that of the whole test, not of the phrases scored so far.
    return AccuracyLabReport::emailSubject({session_ ? &*session_ : nullptr, static_cast<int>(phrases_.size()),
        services_.shortVersion, services_.build});
}

QString AccuracyLabModel::emailBody() const
{
    return AccuracyLabReport::emailBody({session_ ? &*session_ : nullptr, static_cast<int>(phrases_.size()),
        services_.shortVersion, services_.build});
}

std::optional<QUrl> AccuracyLabModel::emailURL() const
{
    return AccuracyLabReport::emailURL({session_ ? &*session_ : nullptr, static_cast<int>(phrases_.size()),
        services_.shortVersion, services_.build}, services_.supportAddress);
}

QString AccuracyLabModel::noMailApplicationMessage(const QString& supportAddress)
{
    return QStringLiteral("No mail application is set up on this computer, so the email couldn't be prepared. "
                          "Copy the results into a message to ")
        + supportAddress + QStringLiteral(", or save them to a file.");
}

QString AccuracyLabModel::emailFailedMessage(const QString& supportAddress)
{
    return QStringLiteral("Couldn't open the email. Copy the results into a message to ") + supportAddress
        + QStringLiteral(", or save them to a file.");
}

QString AccuracyLabModel::resultsCopiedMessage(const QString& supportAddress)
{
    return QStringLiteral("Results copied. Paste them into a message to ") + supportAddress + QStringLiteral(".");
}

QString AccuracyLabModel::resultsSavedMessage(const QString& path)
{
    return QStringLiteral("Results saved to ") + path + QStringLiteral(".");
}

QString AccuracyLabModel::resultsNotSavedMessage(const QString& path)
{
    return QStringLiteral("Couldn't save the results to ") + path + QStringLiteral(".");
}

void AccuracyLabModel::emailResults()
{
    if (!emailURL())
        return;
    shareMessage_.reset();
    // Each request gets its own number, so the callback of an earlier one can no longer change the
    // message.
    const int generation = ++shareGeneration_;
    std::weak_ptr<bool> alive = alive_;
    const bool started = services_.openEmail
        && services_.openEmail(services_.supportAddress, emailSubject(), emailBody(), [this, alive, generation](HandoffResult result) {
               // A hand-off that ends after the summary was left (or asked again) changes nothing.
               if (alive.expired() || generation != shareGeneration_ || result == HandoffResult::handedOff)
                   return;
               shareMessage_ = result == HandoffResult::noApplication ? noMailApplicationMessage(services_.supportAddress)
                                                                       : emailFailedMessage(services_.supportAddress);
               notify();
           });
    // Covers both a missing email service and one that reports it could not start.
    if (!started)
        shareMessage_ = emailFailedMessage(services_.supportAddress);
    notify();
}

void AccuracyLabModel::copyResults()
{
    if (!services_.copyText)
        return;
    services_.copyText(emailSubject() + QStringLiteral("\n\n") + emailBody());
    shareMessage_ = resultsCopiedMessage(services_.supportAddress);
    notify();
}

void AccuracyLabModel::saveResults()
{
    if (!services_.chooseSaveFile)
        return;
    const QString path = services_.chooseSaveFile();
    // Cancelled: the line still says what is true.
    if (path.isEmpty())
        return;
    // A few hundred bytes, written at the user's request.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was. Each step runs only if the one before succeeded.
    const bool saved = file.open(QIODevice::WriteOnly)
        && file.write((emailSubject() + QStringLiteral("\n\n") + emailBody()).toUtf8()) >= 0 && file.commit();
    if (!saved)
        applog::error("accuracy-lab results could not be saved: " + file.errorString().toStdString());
    shareMessage_ = saved ? resultsSavedMessage(path) : resultsNotSavedMessage(path);
    notify();
}

} // namespace sayloft
