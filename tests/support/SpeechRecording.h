#pragma once
// Debian's recorded test utterance (pocketsphinx-testdata's goforward.raw: 16 kHz 16-bit
// mono, "go forward ten meters", written "Go forward 10 meters.") and ways to hand it to the speech engine.
#include "audio/AudioPCMBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sayloft::testing {

inline constexpr const char* goForwardPath = "/usr/share/pocketsphinx/test/data/goforward.raw";
// As the recogniser writes it: one sentence.
inline constexpr const char* goForwardWords = "Go forward 10 meters.";

// The utterance as 16 kHz samples; empty when the test data is not installed.
std::vector<int16_t> loadGoForward();

// Samples as floats in [-1, 1].
std::vector<float> toUnitFloats(const std::vector<int16_t>& samples);

// `samples` at 16 kHz converted to `rate` (libsamplerate, best quality).
std::vector<float> resampledFrom16k(const std::vector<float>& samples, double rate);

// Cuts samples into capture-sized buffers of `frames` each at `rate`.
std::vector<AudioBufferPtr> asBuffers(const std::vector<float>& samples, double rate, std::size_t frames);

} // namespace sayloft::testing
