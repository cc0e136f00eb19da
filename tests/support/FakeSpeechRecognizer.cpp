/*
 * Answers the speech engine from values the test scripted and counts what reaches it, all under
 * the owner's one mutex, which the live decodes it hands out lock too. A hold is a flag that its
 * setter changes under the lock before waking the waiters. A blocked call waits on its own flag
 * and reads the scripted answer only afterwards, so the test can still change that answer during
 * the hold.
 */
#include "support/FakeSpeechRecognizer.h"

#include <cmath>
#include <filesystem>

namespace sayloft::testing {

// Keeps a plain reference to the recogniser that made it, so that recogniser must outlive it.
class FakeLiveDecode final : public LiveDecode {
public:
    explicit FakeLiveDecode(FakeSpeechRecognizer& owner) : owner_(owner) {}

    bool feed(std::span<const float> samples) override
    {
        std::lock_guard lock(owner_.mutex_);
        owner_.samplesFed_ += samples.size();
        return true;
    }

    std::string finish() override
    {
        std::unique_lock lock(owner_.mutex_);
        // The wait gives up the mutex while it sleeps; otherwise the test could not lock it to
        // release the hold.
        owner_.changed_.wait(lock, [this] { return !owner_.holdLive_; });
        ++owner_.liveFinished_;
        return owner_.liveText_;
    }

private:
    FakeSpeechRecognizer& owner_;
};

void FakeSpeechRecognizer::setAssetsError(std::optional<std::string> error)
{
    std::lock_guard lock(mutex_);
    assetsError_ = std::move(error);
}

void FakeSpeechRecognizer::setLiveText(std::string text)
{
    std::lock_guard lock(mutex_);
    liveText_ = std::move(text);
}

void FakeSpeechRecognizer::setFileText(std::string text)
{
    std::lock_guard lock(mutex_);
    fileText_ = std::move(text);
}

void FakeSpeechRecognizer::holdAssets(bool hold)
{
    {
        std::lock_guard lock(mutex_);
        holdAssets_ = hold;
    }
    // Waits on different flags share this condition variable, so all of them are woken: a single
    // wake-up could go to a call whose own flag is still set.
    changed_.notify_all();
}

void FakeSpeechRecognizer::holdLiveStart(bool hold)
{
    {
        std::lock_guard lock(mutex_);
        holdLiveStart_ = hold;
    }
    changed_.notify_all();
}

void FakeSpeechRecognizer::holdLiveFinish(bool hold)
{
    {
        std::lock_guard lock(mutex_);
        holdLive_ = hold;
    }
    changed_.notify_all();
}

void FakeSpeechRecognizer::holdFileDecodes(bool hold)
{
    {
        std::lock_guard lock(mutex_);
        holdFiles_ = hold;
    }
    changed_.notify_all();
}

int FakeSpeechRecognizer::assetChecks() const
{
    std::lock_guard lock(mutex_);
    return assetChecks_;
}

int FakeSpeechRecognizer::liveDecodesStarted() const
{
    std::lock_guard lock(mutex_);
    return liveStarted_;
}

int FakeSpeechRecognizer::liveDecodesFinished() const
{
    std::lock_guard lock(mutex_);
    return liveFinished_;
}

std::size_t FakeSpeechRecognizer::samplesFed() const
{
    std::lock_guard lock(mutex_);
    return samplesFed_;
}

std::vector<FakeSpeechRecognizer::FileVisit> FakeSpeechRecognizer::fileVisits() const
{
    std::lock_guard lock(mutex_);
    return fileVisits_;
}

std::optional<std::string> FakeSpeechRecognizer::ensureAssets()
{
    std::unique_lock lock(mutex_);
    // Counted before the wait, so a test can see that a check has arrived while it is still held.
    ++assetChecks_;
    changed_.wait(lock, [this] { return !holdAssets_; });
    return assetsError_;
}

bool FakeSpeechRecognizer::canConvertFrom(double sampleRate) const
{
    // NaN and infinity are refused; 8000 itself passes and 7999 does not.
    return std::isfinite(sampleRate) && sampleRate >= 8000;
}

std::unique_ptr<LiveDecode> FakeSpeechRecognizer::beginLive(double, std::string& error)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !holdLiveStart_; });
    if (assetsError_) {
        error = *assetsError_;
        return nullptr;
    }
    // Counted after the hold and the error check, so a start that is held or fails leaves the
    // count alone.
    ++liveStarted_;
    return std::make_unique<FakeLiveDecode>(*this);
}

FileDecode FakeSpeechRecognizer::decodeFile(const std::string& path, const CancelToken& token)
{
    FileVisit visit { path, false, 0, false };
    std::error_code ec;
    // With an error code, a failed lookup gives false here instead of throwing.
    visit.existed = std::filesystem::exists(path, ec);
    if (visit.existed)
        visit.size = std::filesystem::file_size(path, ec);

    // A held decode stops only when cancelled; the token's callback wakes it.
    CancelToken watched = token;
    // Registered while mutex_ is free, as the callback locks it. That lock keeps a cancel from
    // notifying between the waiter's test of the condition and its sleep, where the wake-up would
    // be lost.
    const int id = watched.onCancel([this] {
        std::lock_guard inner(mutex_);
        changed_.notify_all();
    });
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !holdFiles_ || watched.isCancelled(); });
    }
    watched.removeCallback(id);
    std::lock_guard lock(mutex_);
    // Read again after the wait, so a cancel counts even when no hold was set, and it outranks a
    // missing file in the answer.
    visit.cancelled = watched.isCancelled();
    fileVisits_.push_back(visit);
    if (visit.cancelled)
        return { FileDecodeStatus::cancelled, {}, {} };
    if (!visit.existed)
        return { FileDecodeStatus::unreadable, {}, "cannot open" };
    return { FileDecodeStatus::decoded, fileText_, {} };
}

} // namespace sayloft::testing
