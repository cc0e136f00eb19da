#pragma once
// Drives the accuracy self-test: the test's phrases and position, recording one phrase through
// the lab's recorder and speech engine (live text, else the recording transcribed from a WAV
// file), scoring it against the script with a 15-second limit, storing every score in the
// study session and writing the session after each change; then moving between phrases,
// finishing, the summary figures and the results report.
//
// Main thread only. Operations return at once; scoring and its time limit run as coroutines
// on the main loop. A scoring is applied only while `attemptID` still equals the number it
// took, so a cancelled, timed-out or superseded attempt changes nothing when it ends.
#include "platform/base/Async.h"
#include "services/common/DesktopHandoff.h"
#include "services/accuracy/AccuracyPhrase.h"
#include "services/accuracy/AccuracyStudySession.h"
#include "services/accuracy/AccuracyStudySessionStore.h"
#include "text/WordErrorRate.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sayloft {

class AudioRecorder;
class SettingsFile;
class TranscriptionEngine;

class AccuracyLabModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { intro, running, summary };
    enum class State { idle, recording, scoring };

    struct SubmissionState {
        enum class Kind { sent, queued, ready, submitting };
        Kind kind = Kind::ready;
        QString text; // the submission id (sent) or the message (queued)
        bool operator==(const SubmissionState&) const = default;
    };

    struct Services {
        AudioRecorder* recorder = nullptr;     // the lab's own
        TranscriptionEngine* stt = nullptr;    // the lab's own
        SettingsFile* defaults = nullptr;      // session, markers, microphone choice
        QString supportAddress;                // recipient of the results e-mail
        QString shortVersion;
        QString build;
        std::function<uint64_t()> drawSeed;    // 8 random bytes; the system source when empty
        // Hands the results e-mail (recipient, subject, body) to the user's mail application;
        // false when it could not start. The completion says how it ended.
        std::function<bool(const QString&, const QString&, const QString&, std::function<void(HandoffResult)>)> openEmail;
        std::function<void(const QString&)> copyText; // replaces the clipboard's contents
        std::function<QString()> chooseSaveFile; // asks where to save the results; empty when the user cancelled
    };

    static constexpr double scoringLimitSeconds = 15;
    static inline const QString micStartFailedMessage =
        QStringLiteral("The microphone could not start. Check microphone permission and try again.");
    static inline const QString scoringTooLongMessage =
        QStringLiteral("Scoring took too long. Nothing was saved. Please try this phrase again.");
    // The share card's line after "Email Results" could not reach a mail application, or after
    // the results were copied or saved.
    static QString noMailApplicationMessage(const QString& supportAddress);
    static QString emailFailedMessage(const QString& supportAddress);
    static QString resultsCopiedMessage(const QString& supportAddress);
    static QString resultsSavedMessage(const QString& path);
    static QString resultsNotSavedMessage(const QString& path);

    // Restores a resumable session (an unusable one is removed) and the submission state.
    explicit AccuracyLabModel(Services services, QObject* parent = nullptr);
    ~AccuracyLabModel() override;

    Phase phase() const { return phase_; }
    State state() const { return state_; }
    const std::vector<AccuracyPhrase>& phrases() const { return phrases_; }
    int index() const { return index_; }
    const AccuracyPhrase& currentPhrase() const { return phrases_[static_cast<std::size_t>(index_)]; }
    const QString& lastTranscript() const { return lastTranscript_; }
    const std::optional<WER::Result>& lastResult() const { return lastResult_; }
    const std::optional<QString>& recordingError() const { return recordingError_; }
    const SubmissionState& submissionState() const { return submissionState_; }
    const std::optional<AccuracyStudySession>& session() const { return session_; }
    const std::optional<AccuracyStudySession>& resumableSession() const { return resumableSession_; }
    int attemptID() const { return attemptID_; }

    std::optional<AccuracyStoredResult> currentStoredResult() const;
    bool isAtCoreCheckpoint() const;

    // Loads the speech model before the first phrase.
    QCoro::Task<void> prewarm();
    void startNewTest();
    void resumeSavedTest();
    void applySession(AccuracyStudySession session);
    void resetRecording();
    void startRecording();
    void stopAndScore();
    void saveSession();

    void next();
    void previous();
    void finish();
    void reviewPhrases();
    void startOver();
    // The summary's pickers: stored at once; without a session nothing is kept.
    void setMicrophoneClass(AccuracyMicrophoneClass value);
    void setNoiseBand(AccuracyNoiseBand value);

    double overallAccuracy() const;
    std::optional<double> categoryBreakdown(const QString& category) const;
    QString emailSubject() const;
    QString emailBody() const;
    QStringList missedWordLines() const;
    std::optional<QUrl> emailURL() const;
    // "Email Results": hands the results to the mail application when `emailURL` gives a URL;
    // a hand-off that fails says why in `shareMessage`, with the two ways that still work.
    void emailResults();
    void copyResults();
    // "Save Results…": writes the results where the user chose and says where, or that it failed.
    void saveResults();
    // The share card's line; nothing until a hand-off failed. Cleared when the phase changes.
    const std::optional<QString>& shareMessage() const { return shareMessage_; }

signals:
    // Any shown value changed.
    void changed();

private:
    void notify() { emit changed(); }
    void setPhase(Phase phase);
    void setState(State state);
    void goToPhrase();
    void stopRecorder();
    QCoro::Task<void> scoreAttempt(int attempt, AccuracyPhrase phrase, double startedAt, CancelToken limit);
    QCoro::Task<void> scoringTimeLimit(int attempt, CancelToken limit);
    struct Transcript;
    QCoro::Task<Transcript> transcribeRecording();

    Services services_;
    AccuracyStudySessionStore store_;
    Phase phase_ = Phase::intro;
    State state_ = State::idle;
    std::vector<AccuracyPhrase> phrases_;
    int index_ = 0;
    QString lastTranscript_;
    std::optional<WER::Result> lastResult_;
    std::optional<QString> recordingError_;
    std::optional<QString> shareMessage_;
    int shareGeneration_ = 0; // the e-mail hand-off whose ending may still be shown
    SubmissionState submissionState_;
    std::optional<AccuracyStudySession> session_;
    std::optional<AccuracyStudySession> resumableSession_;
    int attemptID_ = 0;
    // Ends the current scoring's time limit early once it no longer matters.
    CancelToken scoringLimit_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
