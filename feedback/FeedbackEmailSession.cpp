/*
 * Drives playing, saving and e-mailing one recording, each as a coroutine that sets the busy flag,
 * obtains the audio file from `ensureAudioURL` and clears the flag on the way out. The file is
 * encoded on first need and then shared by all three until `close` or the destructor deletes it.
 * Since `close` can run while a coroutine is suspended, `closed_` is tested again after waiting.
 * An e-mail gets a leased copy of the file instead, whose release depends on how the handoff ends.
 */
#include "feedback/FeedbackEmailSession.h"

#include "feedback/FeedbackAttachmentStore.h"
#include "feedback/FeedbackTexts.h"
#include "platform/SoundPlayer.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace sayloft {

FeedbackEmailSession::FeedbackEmailSession(std::optional<CapturedAudio> audio, Services services)
    : audio_(std::move(audio)), services_(std::move(services))
{
}

FeedbackEmailSession::~FeedbackEmailSession()
{
    if (audioURL_)
        QFile::remove(*audioURL_);
}

void FeedbackEmailSession::setBusy(bool value)
{
    if (isBusy_ == value)
        return;
    isBusy_ = value;
    emit changed();
}

void FeedbackEmailSession::setError(std::optional<QString> value)
{
    if (errorMessage_ == value)
        return;
    errorMessage_ = std::move(value);
    emit changed();
}

void FeedbackEmailSession::setEmailPrepared(bool value)
{
    if (emailPrepared_ == value)
        return;
    emailPrepared_ = value;
    emit changed();
}

// Callers set the busy flag first, which keeps two encodings from overlapping. An empty result
// means no audio, a closed session, or a failed encoding or permission change.
QCoro::Task<std::optional<QString>> FeedbackEmailSession::ensureAudioURL()
{
    if (audioURL_) {
        // A copy: GCC 12 may move from a member named in co_return.
        const std::optional<QString> existing = audioURL_;
        co_return existing;
    }
    if (!audio_ || closed_ || !services_.encodeAudio)
        co_return std::nullopt;
    // Named, not a temporary inside the co_await (GCC 12 destroys such temporaries twice).
    auto encoding = services_.encodeAudio(*audio_);
    const std::optional<QString> file = co_await std::move(encoding);
    if (!file)
        co_return std::nullopt;
    if (::chmod(QFile::encodeName(*file).constData(), 0600) != 0) {
        QFile::remove(*file);
        co_return std::nullopt;
    }
    // If `close` ran during the encoding, `audioURL_` was still empty and it had no file to
    // delete, so the new file is removed here.
    if (closed_) {
        QFile::remove(*file);
        co_return std::nullopt;
    }
    audioURL_ = file;
    emit changed();
    co_return file;
}

QCoro::Task<void> FeedbackEmailSession::togglePlayback()
{
    // Keeps the session alive while the coroutine is suspended, even if its other owners let go.
    const auto keep = shared_from_this();
    if (isBusy_ || closed_)
        co_return;
    setError(std::nullopt);
    setBusy(true);
    auto ensuring = ensureAudioURL();
    const std::optional<QString> file = co_await std::move(ensuring);
    bool started = false;
    if (file && !closed_ && services_.player) {
        services_.player->stop();
        hasPlayer_ = true;
        auto playing = services_.player->play(*file);
        started = co_await std::move(playing);
    }
    // Playback may have begun after `close` already stopped the player, so it is stopped once
    // more.
    if (closed_) {
        if (started)
            services_.player->stop();
        setBusy(false);
        co_return;
    }
    if (!started)
        setError(FeedbackTexts::playFailed);
    setBusy(false);
}

void FeedbackEmailSession::stopPlayback()
{
    if (hasPlayer_ && services_.player)
        services_.player->stop();
}

// Copies the draft before the coroutine starts. A reference held in the coroutine could outlive
// the caller's object once it suspends; the heap copy belongs to the coroutine.
QCoro::Task<void> FeedbackEmailSession::prepareEmail(const FeedbackEmailDraft& draft, bool includeAudio)
{
    return prepareEmailWith(new FeedbackEmailDraft(draft), includeAudio);
}

QCoro::Task<void> FeedbackEmailSession::prepareEmailWith(FeedbackEmailDraft* raw, bool includeAudio)
{
    const std::unique_ptr<FeedbackEmailDraft> owned(raw);
    const auto keep = shared_from_this();
    const FeedbackEmailDraft copy = *owned;
    if (copy.reviewedText.trimmed().isEmpty())
        co_return;
    // `emailPrepared_` stays set after a successful handoff, so a second request does nothing
    // until `emailFinished` reports a failure and resets it.
    if (isBusy_ || emailPrepared_ || closed_)
        co_return;
    setError(std::nullopt);
    setBusy(true);

    std::optional<QString> attachment;
    bool failed = false;
    std::optional<QString> source;
    if (includeAudio) {
        auto ensuring = ensureAudioURL();
        source = co_await std::move(ensuring);
        // A requested recording that cannot be produced fails the whole e-mail; it is not sent
        // without the attachment.
        failed = !source;
    }
    if (!failed && closed_) {
        setBusy(false);
        co_return;
    }
    if (!failed && source) {
        const auto lease = services_.attachments->makeLease(*source);
        if (lease.error)
            failed = true;
        else
            attachment = lease.file;
    }
    if (!failed) {
        stopPlayback();
        // Set before the handoff because the callback might run inside `openEmail`; setting it
        // afterwards would overwrite the callback's reset.
        setEmailPrepared(true);
        std::weak_ptr<FeedbackEmailSession> weak = weak_from_this();
        FeedbackAttachmentStore* store = services_.attachments;
        // The callback holds the session weakly but the store by plain pointer, so the store must
        // outlive any pending handoff.
        const bool handedOff = services_.openEmail
            && services_.openEmail(copy, attachment, [weak, store, attachment](HandoffResult result) {
                   emailFinished(weak, store, attachment, result);
               });
        if (handedOff) {
            setBusy(false);
            co_return;
        }
    }
    // Reached when a step failed or `openEmail` declined, so the lease made above has no reader
    // and is given back.
    if (attachment)
        static_cast<void>(services_.attachments->releaseLease(*attachment));
    if (!closed_) {
        setEmailPrepared(false);
        setError(FeedbackTexts::emailFailed(services_.supportAddress));
    }
    setBusy(false);
}

// Needs no live session, which lets the lease be released after the window is gone. On success the
// lease is kept, because the mail application may still have to read the file.
void FeedbackEmailSession::emailFinished(std::weak_ptr<FeedbackEmailSession> session, FeedbackAttachmentStore* store,
    std::optional<QString> attachment, HandoffResult result)
{
    if (result == HandoffResult::handedOff)
        return;
    // Released even when the window has gone: the mail application will not read it.
    if (attachment && store)
        static_cast<void>(store->releaseLease(*attachment));
    if (auto self = session.lock(); self && !self->closed_) {
        self->setEmailPrepared(false);
        // Preparing again cannot help without a mail application: say so, and offer the two
        // ways that still work.
        self->setError(result == HandoffResult::noApplication
                ? FeedbackTexts::noMailApplication(self->services_.supportAddress)
                : FeedbackTexts::emailNotCompleted);
    }
}

QCoro::Task<void> FeedbackEmailSession::saveRecording()
{
    const auto keep = shared_from_this();
    if (isBusy_ || closed_)
        co_return;
    setError(std::nullopt);
    setBusy(true);
    auto ensuring = ensureAudioURL();
    const std::optional<QString> file = co_await std::move(ensuring);
    if (file && closed_) {
        setBusy(false);
        co_return;
    }
    bool failed = !file;
    if (!failed) {
        // No chosen destination counts as a cancel: nothing is written and no error appears.
        const std::optional<QString> destination = services_.chooseSaveDestination ? services_.chooseSaveDestination() : std::nullopt;
        // The session may have been closed while the choice was open, and the source file deleted
        // with it.
        if (closed_) {
            setBusy(false);
            co_return;
        }
        if (destination) {
            QFile in(*file);
            // `QSaveFile` replaces the destination only on `commit`, so a failed read or short
            // write leaves an existing file as it was.
            QSaveFile out(*destination);
            failed = !in.open(QIODevice::ReadOnly);
            const QByteArray bytes = failed ? QByteArray() : in.readAll();
            failed = failed || in.error() != QFileDevice::NoError || !out.open(QIODevice::WriteOnly)
                || out.write(bytes) != bytes.size() || !out.commit();
        }
    }
    if (failed && !closed_)
        setError(FeedbackTexts::saveFailed);
    setBusy(false);
}

void FeedbackEmailSession::close()
{
    // Set first, so that anything reacting to the steps below, and each coroutine that resumes
    // later, already sees the session as closed.
    closed_ = true;
    if (hasPlayer_ && services_.player)
        services_.player->stop();
    hasPlayer_ = false;
    audio_.reset();
    if (audioURL_) {
        QFile::remove(*audioURL_);
        audioURL_.reset();
    }
    emit changed();
}

} // namespace sayloft
