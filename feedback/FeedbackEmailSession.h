#pragma once
// The model behind one "Review a dictation sample" window: owns the flagged dictation's
// recording while the window is open, encodes it to a temporary WAV file once (off the main
// thread), plays it, saves a copy where the user chooses, and prepares the feedback e-mail
// (leasing a copy of the recording for the mail application when it is included). Outcomes
// show in the observable state; `changed` follows every change. Late results after `close()`
// are dropped and their files deleted. Hold it in a shared_ptr: each running operation keeps
// its session alive until it ends. Main thread only.
#include "audio/CapturedAudio.h"
#include "feedback/FeedbackEmailDraft.h"
#include "feedback/FeedbackMailHandoff.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sayloft {

class FeedbackAttachmentStore;
class SoundPlayer;

class FeedbackEmailSession : public QObject, public std::enable_shared_from_this<FeedbackEmailSession> {
    Q_OBJECT
public:
    struct Services {
        // Writes the recording as a new temporary WAV file off the main thread; none when
        // the recording is too short or the write failed.
        std::function<QCoro::Task<std::optional<QString>>(const CapturedAudio&)> encodeAudio;
        // Hands the e-mail to the mail application; false when it could not. The completion
        // runs later, once, with how the hand-off ended.
        std::function<bool(const FeedbackEmailDraft&, const std::optional<QString>& attachment,
            std::function<void(HandoffResult)>)> openEmail;
        FeedbackAttachmentStore* attachments = nullptr;
        SoundPlayer* player = nullptr;
        // Asks where to save the recording; none when the user cancelled.
        std::function<std::optional<QString>()> chooseSaveDestination;
        QString supportAddress;
    };

    FeedbackEmailSession(std::optional<CapturedAudio> audio, Services services);
    ~FeedbackEmailSession() override;

    bool isBusy() const { return isBusy_; }
    bool emailPrepared() const { return emailPrepared_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool hasAudio() const { return audio_.has_value(); }
    const std::optional<QString>& audioURL() const { return audioURL_; }
    bool hasPlayer() const { return hasPlayer_; }
    bool isClosed() const { return closed_; }

    // Starts playback from the beginning (it never stops a playing recording).
    QCoro::Task<void> togglePlayback();
    QCoro::Task<void> prepareEmail(const FeedbackEmailDraft& draft, bool includeAudio);
    QCoro::Task<void> saveRecording();
    // The "Stop" button and turning "Include the recording" off: stops the player, keeps it.
    void stopPlayback();
    // The window closed: stops playback, drops the recording and deletes the temporary file.
    void close();

signals:
    void changed();

private:
    QCoro::Task<std::optional<QString>> ensureAudioURL();
    // Coroutines take only plain pointers: GCC 12 destroys a non-trivial coroutine argument twice.
    QCoro::Task<void> prepareEmailWith(FeedbackEmailDraft* draft, bool includeAudio);
    static void emailFinished(std::weak_ptr<FeedbackEmailSession> session, FeedbackAttachmentStore* store,
        std::optional<QString> attachment, HandoffResult result);
    void setBusy(bool value);
    void setError(std::optional<QString> value);
    void setEmailPrepared(bool value);

    bool isBusy_ = false;
    bool emailPrepared_ = false;
    std::optional<QString> errorMessage_;
    std::optional<CapturedAudio> audio_;
    std::optional<QString> audioURL_;
    bool hasPlayer_ = false;
    bool closed_ = false;
    Services services_;
};

} // namespace sayloft
