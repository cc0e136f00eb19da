/*
 * Holds at most one recording and walks it from remembered to attached to readable. `remember`
 * stores it under its generation without a history item, `attach` adds the item, and `audio` hands
 * out a copy for that item alone. The timer frees the memory after the lifetime, while `attach`
 * and `audio` also compare the clock themselves, so a late timer cannot prolong access.
 */
#include "feedback/FeedbackAudioStore.h"

#include <cmath>

namespace sayloft {

FeedbackAudioStore::~FeedbackAudioStore()
{
    *alive_ = false;
    if (expiry_)
        expiry_->cancel();
}

void FeedbackAudioStore::remember(const CapturedAudio& audio, uint64_t forGeneration)
{
    if (forGeneration != generation)
        return;
    // Runs before the acceptance check, so a rejected recording still drops the previous one.
    clear();
    if (!isAcceptable(audio))
        return;
    entry_ = Entry { audio, forGeneration, clock().continuous() + lifetime, std::nullopt };
    std::weak_ptr<bool> alive = alive_;
    expiry_ = clock().schedule(lifetime, [this, alive, forGeneration] {
        // The token dies with the store, so this test must come before `this` is touched.
        if (alive.expired())
            return;
        if (entry_ && entry_->generation == forGeneration)
            clear();
    });
}

void FeedbackAudioStore::attach(const QUuid& historyID, uint64_t forGeneration)
{
    if (forGeneration != generation || !entry_ || entry_->generation != forGeneration)
        return;
    if (clock().continuous() < entry_->expiresAt)
        entry_->historyID = historyID;
    else
        clear();
}

std::optional<CapturedAudio> FeedbackAudioStore::audio(const QUuid& historyID)
{
    if (!entry_)
        return std::nullopt;
    if (!(clock().continuous() < entry_->expiresAt)) {
        clear();
        return std::nullopt;
    }
    if (!entry_->historyID || *entry_->historyID != historyID)
        return std::nullopt;
    return entry_->audio;
}

void FeedbackAudioStore::clear()
{
    if (expiry_)
        expiry_->cancel();
    expiry_.reset();
    entry_.reset();
}

void FeedbackAudioStore::forget(uint64_t forGeneration)
{
    // An entry already attached to a history item survives this call.
    if (entry_ && entry_->generation == forGeneration && !entry_->historyID)
        clear();
}

bool FeedbackAudioStore::isAcceptable(const CapturedAudio& audio)
{
    if (!audio.inputFormat || audio.buffers.empty())
        return false;
    const double rate = audio.inputFormat->sampleRate;
    if (!std::isfinite(rate) || !(rate > 0))
        return false;
    // Captured audio is always one channel of 32-bit float samples.
    uint64_t frames = 0;
    uint64_t bytes = 0;
    for (const auto& buffer : audio.buffers) {
        if (!buffer || !(buffer->format == *audio.inputFormat))
            return false;
        if (__builtin_add_overflow(frames, static_cast<uint64_t>(buffer->frameLength()), &frames))
            return false;
        uint64_t size = 0;
        // Capacity counts, not length, because it is the memory held: 8388608 samples of 4 bytes
        // reach the limit exactly and still pass.
        if (__builtin_mul_overflow(static_cast<uint64_t>(sizeof(float)), static_cast<uint64_t>(buffer->samples.capacity()), &size)
            || __builtin_add_overflow(bytes, size, &bytes) || bytes > maxBytes)
            return false;
    }
    if (frames == 0)
        return false;
    // At 16000 Hz, 1920000 frames last 120 s and pass; one more is refused.
    return static_cast<double>(frames) / rate <= maxSeconds;
}

} // namespace sayloft
