#pragma once
// Holds back the exact digital silence at the end of what a recording has captured so far.
//
// An idle or suspended source delivers exact zeros. Between the last word and the key-up
// there are as many of them as the key was held on, which the decoder would take in as
// part of the speech (its running voice mean learns from every frame). Zeros followed by
// sound are passed on in place, so a pause keeps its length; zeros at the very end are cut
// to a fixed tail, so how long the key stayed down after the last word changes nothing.
// A real microphone's noise is never exact zero and passes untouched.
// Not thread-safe: the recorder calls it under its lock.
#include "audio/AudioPCMBuffer.h"

#include <cstddef>
#include <vector>

namespace sayloft {

class TrailingSilence {
public:
    // The buffers to keep now, in order: silence held before `buffer` when it has sound, then
    // `buffer` up to its last sound. Its trailing zeros are held; an all-zero buffer gives nothing.
    std::vector<AudioBufferPtr> pass(const AudioBufferPtr& buffer);
    // Ends the recording: at most `maxFrames` of the silence held at the end, or null.
    AudioBufferPtr end(std::size_t maxFrames);
    std::size_t heldFrames() const { return heldFrames_; }
    void reset() { heldFrames_ = 0; }

private:
    AudioFormat format_;
    std::size_t heldFrames_ = 0;
};

} // namespace sayloft
