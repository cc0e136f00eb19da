#pragma once
// Reads back the WAV files the recorder writes, and compares sample sequences.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace sayloft::testing {

struct TestWav {
    uint16_t audioFormat = 0; // 1 = linear PCM
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    std::vector<int16_t> samples;
};

// A RIFF WAVE file with a "fmt " and a "data" chunk; none when it is not one.
std::optional<TestWav> readTestWav(const std::filesystem::path& path);

// The highest normalised cross-correlation of `b` against `a` over lags in
// [-maxLag, maxLag] (1 = same shape). Compares the overlapping part only.
double bestCorrelation(const std::vector<float>& a, const std::vector<float>& b, int maxLag, int* bestLag = nullptr);

std::vector<float> toFloat(const std::vector<int16_t>& samples);

} // namespace sayloft::testing
