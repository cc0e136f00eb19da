#pragma once
// Converts mono float buffers at a capture rate to the recogniser's 16 kHz 16-bit samples.
// One converter per live decode, reused for every buffer, so the filter keeps its state
// across buffer boundaries. The filter is run over blocks of 10 ms counted from the first
// sample, whatever the sizes of the buffers given, so the samples out depend on the samples
// in alone, not on how the sound server happened to cut them.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace sayloft {

class Resampler {
public:
    static constexpr double targetRate = 16000.0;

    // Capture rates we accept: anything a sound server offers for a microphone.
    static bool supports(double sourceRate);
    // Frames to reserve for one converted buffer: the ratio times the input, truncated,
    // plus 1024 frames of headroom.
    static std::size_t outputCapacity(double sourceRate, std::size_t inputFrames);

    // Null when the rate is not supported or the converter cannot be made.
    static std::unique_ptr<Resampler> create(double sourceRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Appends the converted samples of one buffer to `out` (a part shorter than a block waits
    // for the next buffer). False on a conversion error (the block is dropped and the converter
    // starts afresh).
    bool convert(std::span<const float> in, std::vector<int16_t>& out);
    // Appends what the filter still holds at the end of the input.
    void flush(std::vector<int16_t>& out);

    double sourceRate() const { return sourceRate_; }

private:
    explicit Resampler(double sourceRate);
    bool run(std::span<const float> in, bool endOfInput, std::vector<int16_t>& out);

    double sourceRate_;
    void* state_ = nullptr; // SRC_STATE*, null when the rates are equal
    std::size_t blockFrames_;
    std::vector<float> held_; // input not yet converted, shorter than a block
    std::vector<float> scratch_;
};

} // namespace sayloft
