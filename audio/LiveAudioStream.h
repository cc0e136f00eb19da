#pragma once
// The live buffers of one recording, from the recorder's capture thread to the
// recogniser. Unbounded: the capture never waits for a slow consumer and no buffer is
// dropped. Ends when the recording is stopped (at once or 0.3 s later).
#include "audio/AudioPCMBuffer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace sayloft {

class LiveAudioStream {
public:
    explicit LiveAudioStream(AudioFormat format) : format_(format) {}
    LiveAudioStream(const LiveAudioStream&) = delete;
    LiveAudioStream& operator=(const LiveAudioStream&) = delete;

    // The format of every buffer of this stream.
    AudioFormat format() const { return format_; }

    // Producer side (the recorder). Buffers yielded after finish() are ignored.
    void yield(AudioBufferPtr buffer);
    void finish();

    // Consumer side, from any one thread.
    struct Next {
        AudioBufferPtr buffer; // the next buffer, or null
        bool finished = false; // the stream has ended and every buffer was taken
    };
    // Waits up to `maxSeconds` for the next buffer or the end. A null buffer with
    // `finished` false means the wait ran out.
    Next next(double maxSeconds);
    // Takes every buffer queued now without waiting.
    std::vector<AudioBufferPtr> takeAvailable();
    // True once finished and drained.
    bool isFinished() const;
    // Called (on the producer's thread: the capture thread) after each yield and at the
    // finish, so a consumer on an event loop can be woken instead of blocking. It must only
    // post work elsewhere. Set it before reading.
    void setWakeHandler(std::function<void()> handler);

private:
    const AudioFormat format_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<AudioBufferPtr> queue_;
    bool finished_ = false;
    std::function<void()> wake_;
};

} // namespace sayloft
