#pragma once
// Captured sound: mono 32-bit float samples at the microphone's own rate.
// Plain values; a buffer is not changed once shared, so any thread may read it.
#include <memory>
#include <vector>

namespace sayloft {

// The format of captured buffers: one channel of 32-bit float samples in [-1, 1].
struct AudioFormat {
    double sampleRate = 48000;

    bool operator==(const AudioFormat&) const = default;
};

// One delivery from the microphone. Never changed once the recorder has kept it, so the
// recorder, the live recogniser and a WAV export may share it across threads.
struct AudioPCMBuffer {
    AudioFormat format;
    std::vector<float> samples; // one per frame

    std::size_t frameLength() const { return samples.size(); }
};

using AudioBufferPtr = std::shared_ptr<const AudioPCMBuffer>;

} // namespace sayloft
