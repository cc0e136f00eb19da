#pragma once
// Reads the samples of a 16 kHz mono 16-bit PCM WAV file in chunks, after checking its header
// strictly: a file that is not exactly that format, or whose data chunk runs past the end of
// the file, is refused rather than decoded as noise.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sayloft {

class PcmWavReader {
public:
    static constexpr int sampleRate = 16000;

    PcmWavReader() = default;
    ~PcmWavReader();
    PcmWavReader(const PcmWavReader&) = delete;
    PcmWavReader& operator=(const PcmWavReader&) = delete;

    // Opens and checks the file. False with the reason in error() when it cannot be used.
    bool open(const std::string& path);
    const std::string& error() const { return error_; }

    // Number of samples in the data chunk.
    uint64_t sampleCount() const { return sampleCount_; }

    // Reads up to `maxSamples` further samples into `out` (replacing its contents).
    // False at the end of the data or on a read error (then error() says why).
    bool read(std::vector<int16_t>& out, std::size_t maxSamples);

private:
    bool fail(std::string reason);

    std::FILE* file_ = nullptr;
    uint64_t sampleCount_ = 0;
    uint64_t remaining_ = 0;
    std::string error_;
};

} // namespace sayloft
