#pragma once
// Holds back the exact digital silence at the end of what a recording has captured so far,
// beyond a short tail.
//
// An idle or suspended source delivers exact zeros. Between the last word and the key-up
// there are as many of them as the key was held on, which the decoder would take in as
// part of the speech (its running voice mean learns from every frame). Zeros followed by
// sound are passed on in place, so a pause keeps its length; zeros at the very end are cut
// to a fixed tail, so how long the key stayed down after the last word changes nothing.
// The tail itself is passed on as it arrives, not at the end: the decoder works through it
// while the key is still down instead of after the key-up. The samples passed are the same
// either way. A real microphone's noise is never exact zero and passes untouched.
// Not thread-safe: the recorder calls it under its lock.
#include "audio/AudioPCMBuffer.h"

#include <cstddef>
#include <vector>

namespace sayloft {

class TrailingSilence {
public:
    // Starts a recording whose silence at the end is cut to `tailFrames`.
    void reset(std::size_t tailFrames)
    {
        tailFrames_ = tailFrames;
        runFrames_ = 0;
    }
    // The buffers to keep now, in order: silence held before `buffer` when it has sound, then
    // `buffer` up to its last sound, then as much of the zeros after it as the tail allows.
    // The zeros beyond the tail are held.
    std::vector<AudioBufferPtr> pass(const AudioBufferPtr& buffer);
    // Ends the recording: the held zeros are dropped; gives how many there were.
    std::size_t end();
    std::size_t heldFrames() const { return runFrames_ > tailFrames_ ? runFrames_ - tailFrames_ : 0; }

private:
    AudioFormat format_;
    std::size_t tailFrames_ = 0;
    std::size_t runFrames_ = 0; // exact zeros since the last sound, passed or held
};

} // namespace sayloft
