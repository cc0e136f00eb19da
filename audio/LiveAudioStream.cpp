/*
 * A mutex-guarded queue with an end flag carries buffers from producer to consumer, which either
 * blocks in next() or is woken by the handler and drains with takeAvailable(). The end is reported
 * only once the queue is empty, so buffers queued before finish() still arrive.
 */
#include "audio/LiveAudioStream.h"

#include <chrono>

namespace sayloft {

void LiveAudioStream::yield(AudioBufferPtr buffer)
{
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (finished_ || !buffer)
            return;
        queue_.push_back(std::move(buffer));
        // Copied under the lock but called after its release, so a handler that reads this stream
        // cannot deadlock on mutex_.
        wake = wake_;
    }
    changed_.notify_all();
    if (wake)
        wake();
}

void LiveAudioStream::finish()
{
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return;
        finished_ = true;
        wake = wake_;
    }
    changed_.notify_all();
    if (wake)
        wake();
}

LiveAudioStream::Next LiveAudioStream::next(double maxSeconds)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(maxSeconds > 0 ? maxSeconds : 0),
                      [this] { return !queue_.empty() || finished_; });
    Next result;
    if (!queue_.empty()) {
        result.buffer = std::move(queue_.front());
        queue_.pop_front();
    }
    // With one buffer queued at the finish, the first call returns it with false, the second
    // returns null with true.
    result.finished = !result.buffer && finished_;
    return result;
}

std::vector<AudioBufferPtr> LiveAudioStream::takeAvailable()
{
    std::lock_guard lock(mutex_);
    std::vector<AudioBufferPtr> taken(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return taken;
}

bool LiveAudioStream::isFinished() const
{
    std::lock_guard lock(mutex_);
    return finished_ && queue_.empty();
}

void LiveAudioStream::setWakeHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    wake_ = std::move(handler);
}

} // namespace sayloft
